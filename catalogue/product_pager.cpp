#include "catalogue/product_pager.h"

#include <algorithm>

namespace tolvari {

void ProductPager::reset(ProductCodes codes)
{
    codes_ = std::move(codes);
    showFirstPage();
}

void ProductPager::showFirstPage()
{
    begin_ = 0;
    end_ = std::min(kPageSize, codes_.size());
}

bool ProductPager::forward()
{
    if (end_ == codes_.size())
        return false;
    begin_ = end_;
    end_ = std::min(end_ + kPageSize, codes_.size());
    return true;
}

void ProductPager::back()
{
    // Steps back from the page end, not the page start: after a short last page the
    // previous page overlaps it.
    if (end_ < 2 * kPageSize) {
        showFirstPage();
        return;
    }
    begin_ = end_ - 2 * kPageSize;
    end_ -= kPageSize;
}

} // namespace tolvari
