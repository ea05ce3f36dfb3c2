#pragma once
// The HTML texts of the snippet dialogs, built from their field values. Values go in exactly
// as given: nothing is trimmed, escaped or URL-encoded. Every line ends with CR LF.
#include <string>
#include <string_view>

namespace tolvari {

inline constexpr std::string_view kCrLf = "\r\n";
// The folder of the store service's scripts, below its base address: every snippet addresses one.
inline constexpr std::string_view kStoreScriptFolder = "/dwos-bin/";

// How one dialog writes the script attributes of an image link and closes it.
struct LinkTokens {
    std::string_view mouseOver;
    std::string_view mouseOut;
    std::string_view click;
    std::string_view closing; // after the image's name
};

inline constexpr LinkTokens kViewCartTokens{"onmouseover= \"", "onmouseout= \"", "onMouseDown=\"",
                                            "\" border=\"0\">\r\n</a>\r\n"};
inline constexpr LinkTokens kSearchTokens{"onmouseover = \"", "onmouseout = \"", "onmousedown=\"",
                                          "\" border=\"0\">\r\n</a>\r\n"};
inline constexpr LinkTokens kDrivenSearchTokens{"onMouseOver=\"", "onMouseOut=\"", "onClick=\"",
                                                "\" border=\"0\"></a>\r\n"};

// The pictures of an image link: shown normally, while the mouse is over it, when clicked.
struct LinkImages {
    std::string image;
    std::string rollOver;
    std::string onClick;

    bool operator==(const LinkImages&) const = default;
};

// `opening` runs up to and including the quote that closes the href value; `name` is the
// image name the scripts address. Empty roll-over and click pictures leave their attribute out.
std::string ImageLink(std::string opening, const LinkImages& images, const std::string& name,
                      const LinkTokens& tokens);

// The image name of a roll-over script: the prefix and the whole part of r * 10000 (0 <= r < 1).
std::string ImageNameFor(const std::string& prefix, double r);

std::string ViewCartTextLink(const std::string& base, const std::string& merchantId,
                             const std::string& linkText);
std::string ViewCartImageLink(const std::string& base, const std::string& merchantId,
                              const LinkImages& images, const std::string& name);

std::string AddToCartTextForm(const std::string& base, const std::string& merchantId,
                              const std::string& productCode, const std::string& buttonText);
std::string AddToCartImageForm(const std::string& base, const std::string& merchantId,
                               const std::string& productCode, const std::string& buttonText,
                               const std::string& image);

std::string SearchTextLink(const std::string& base, const std::string& merchantId,
                           const std::string& linkText);
std::string SearchImageLink(const std::string& base, const std::string& merchantId,
                            const LinkImages& images, const std::string& name);

// The search box of a Quick Search form: the field it searches, its initial value, its width.
struct SearchBox {
    std::string fieldName;
    std::string defaultValue;
    std::string size;

    bool operator==(const SearchBox&) const = default;
};

std::string QuickSearchTextForm(const std::string& base, const std::string& merchantId,
                                const SearchBox& box);
std::string QuickSearchImageForm(const std::string& base, const std::string& merchantId,
                                 const SearchBox& box, const std::string& image);

std::string QuickFormTextForm(const std::string& base, const std::string& merchantId,
                              const std::string& buttonText);
std::string QuickFormImageForm(const std::string& base, const std::string& merchantId,
                               const std::string& image);

// The fixed search a Driven Search link runs. Empty sort field and limit are left out of the
// address; the field and value pair is always there.
struct DrivenQuery {
    std::string field;
    std::string value;
    std::string sortBy;
    std::string limit;

    bool operator==(const DrivenQuery&) const = default;
};

std::string DrivenSearchTextLink(const std::string& base, const std::string& merchantId,
                                 const DrivenQuery& query, const std::string& linkText);
std::string DrivenSearchImageLink(const std::string& base, const std::string& merchantId,
                                  const DrivenQuery& query, const LinkImages& images,
                                  const std::string& name);

} // namespace tolvari
