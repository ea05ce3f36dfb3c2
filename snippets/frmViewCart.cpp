/*
 * Configures ImageLinkDialog for cart links through a constant table, which must outlive the
 * dialog because the base class keeps a reference to it.
 */
#include "snippets/frmViewCart.h"

namespace tolvari {

namespace {
constexpr ImageLinkDialogKind kViewCart{
    {"frmViewCart", "Tolvari View Cart", "\\help\\ViewCart QuickHelp.htm", SnippetKind::ViewCart},
    "View Cart",
    {"VCImg", "VCROImg", "VOCImg"},
    "VOCCheck",
    ViewCartTextLink,
    ViewCartImageLink};
} // namespace

frmViewCart::frmViewCart() : ImageLinkDialog(kViewCart) {}

TOLVARI_REGISTER_FORM(frmViewCart)

} // namespace tolvari
