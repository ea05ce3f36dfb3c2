/*
 * Compares each address builder's result, character for character, with a full address written out
 * by hand. Every table row holds a builder call and its expected text, and the one parameterised
 * test runs them all. A new address needs only a new row.
 */
#include "addin_runtime/store_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr const char* kBase = "https://store.example";

struct AddressCase {
    const char* what;
    // Holding the call rather than its result makes the builder run inside the test body, not
    // while the table is being set up.
    std::function<std::string()> build;
    std::string expected;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside AddressCase; it prints
// the case's name in place of the raw bytes of the struct.
void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << c.what;
}

class StoreAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(StoreAddressTest, JoinsThePiecesUnchanged)
{
    EXPECT_EQ(GetParam().build(), GetParam().expected) << GetParam().what;
}

// Empty values keep their field names, so an empty password still ends in "&password=".
INSTANTIATE_TEST_SUITE_P(
    Addresses, StoreAddressTest,
    testing::Values(
        AddressCase{"sign-up", [] { return tolvari::SignUpAddress(kBase, "FPEXT"); },
                    "https://store.example/dwos-bin/signup?REFID=FPEXT"},
        AddressCase{"sign-up, empty referral", [] { return tolvari::SignUpAddress(kBase, ""); },
                    "https://store.example/dwos-bin/signup?REFID="},
        AddressCase{"administration",
                    [] { return tolvari::AdminAddress(kBase, "M100", "secret"); },
                    "https://store.example/dwos-bin/tvadmin.pl?nccust=M100&password=secret"},
        AddressCase{"administration, empty password",
                    [] { return tolvari::AdminAddress(kBase, "M100", ""); },
                    "https://store.example/dwos-bin/tvadmin.pl?nccust=M100&password="},
        AddressCase{"ampersand and blank kept",
                    [] { return tolvari::AdminAddress(kBase, "a&b c", "p w&x=1"); },
                    "https://store.example/dwos-bin/tvadmin.pl?nccust=a&b c&password=p w&x=1"},
        AddressCase{"item download",
                    [] { return tolvari::ItemDownloadAddress(kBase, "M1", "pw"); },
                    "https://store.example/dwos-bin/tvadmin.pl?nccust=M1&password=pw"
                    "&page=splitdisplay&option=prompt_dlitems"},
        AddressCase{"item upload", [] { return tolvari::ItemUploadAddress(kBase, "M1", "pw"); },
                    "https://store.example/dwos-bin/tvadmin.pl?nccust=M1&password=pw"
                    "&page=splitdisplay&option=itemfile"}));

} // namespace
