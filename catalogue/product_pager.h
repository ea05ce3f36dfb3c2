#pragma once
// The product list of the Add To Cart dialog: every product code, and a page of up to thirty
// of them that the paging buttons move back and forth.
#include "catalogue/item_file.h"

#include <cstddef>

namespace tolvari {

class ProductPager {
public:
    static constexpr std::size_t kPageSize = 30;

    // Opening: the first page, or the whole list when it is shorter than a page.
    void reset(ProductCodes codes);
    // "+30": the next entries up to a page; false (and no change) at the end of the list.
    bool forward();
    // "-30": the page ending 30 entries before the current end, or the first page.
    void back();

    const ProductCodes& codes() const { return codes_; }
    // Index of the page's first entry.
    std::size_t pageBegin() const { return begin_; }
    // Index of the first entry after the page.
    std::size_t pageEnd() const { return end_; }
    // The paging buttons work only on a list of a page or more.
    bool pagingEnabled() const { return codes_.size() >= kPageSize; }

private:
    void showFirstPage();

    ProductCodes codes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace tolvari
