/*
 * Supplies the texts, keys and link builders that turn the shared ImageLinkDialog into the Search
 * dialog, which inherits its behaviour.
 */
#include "snippets/frmSearch.h"

namespace tolvari {

namespace {
constexpr ImageLinkDialogKind kSearch{
    {"frmSearch", "Tolvari Search", "\\help\\Search QuickHelp.htm", SnippetKind::Search},
    "Search",
    {"SImg", "SROImg", "SONCImg"},
    "SONCheck",
    SearchTextLink,
    SearchImageLink};
} // namespace

frmSearch::frmSearch() : ImageLinkDialog(kSearch) {}

TOLVARI_REGISTER_FORM(frmSearch)

} // namespace tolvari
