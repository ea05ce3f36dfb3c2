#pragma once
// What a web's check finds wrong with the store code of one page, read from the page file's
// bytes (UTF-8 when they are valid UTF-8, Windows-1252 otherwise): a snippet that carries another
// merchant ID than the web's, orders a product its item file lacks or shows a picture the web
// lacks, and a text that addresses the store's scripts but reads as no snippet. Offsets are
// into the page's bytes.
#include "platform/objectmodel.h"
#include "snippets/snippet_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tolvari {

inline constexpr const char* kUseWebMerchantId = "Use the web's merchant ID";

// The snippets of one page, their values in UTF-8, and the texts that address the store's
// scripts outside them.
struct PageStoreCode {
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<FoundSnippet> snippets;
    std::vector<Range> damaged;
};

// Reads pages for one store service base address.
class StoreCodeReader {
public:
    explicit StoreCodeReader(const std::string& base);

    PageStoreCode read(std::string_view bytes) const;

private:
    struct Encoded {
        SnippetReader reader;
        std::string scripts; // the address of the store's script folder
    };

    Encoded utf8_;
    std::optional<Encoded> ansi_; // when the base address reads otherwise in Windows-1252
};

// What a page's snippets are held against. A set left out is not checked.
struct StoreWeb {
    std::string merchantId; // the web's; empty: not checked
    // The item file's product codes as it holds them (Windows-1252).
    const std::unordered_set<std::string_view>* productCodes = nullptr;
    // Every file of the web, by its path below the root folder.
    const std::unordered_set<std::string>* files = nullptr;
};

enum class StoreProblem { OtherMerchantId, UnknownProduct, MissingPicture, Damaged };

struct StoreRow {
    std::size_t start = 0;
    std::size_t length = 0;
    StoreProblem problem = StoreProblem::Damaged;
    fp::CheckSeverity severity = fp::CheckSeverity::Error;
    std::string text;
    std::string carriedId; // the merchant ID the snippet carries
};

// The rows of the page at `pagePath` (below the root, with '/'), in the order of the page.
std::vector<StoreRow> StoreRowsOf(const PageStoreCode& code, const std::string& pagePath, const StoreWeb& web);

} // namespace tolvari
