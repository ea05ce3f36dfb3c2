#pragma once
// Non-visual controls that forms host: a hot link that opens an address, a file-open dialog
// and an Internet transfer control. Each works through the platform's services.
#include <string>

namespace tolvari {

// Opens its address as a clicked hyperlink would: the address goes unchanged to the
// platform's address opener, and the call returns at once.
class HotLink {
public:
    void setLinkAddress(const std::string& address) { address_ = address; }
    const std::string& linkAddress() const { return address_; }
    void DoClick();

private:
    std::string address_;
};

// The file-open dialog: Filter as "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|".
class CommonDialog {
public:
    std::string Filter;
    std::string FileName; // the chosen file's full path after ShowOpen
    // True when a file was chosen (FileName set); false when cancelled (FileName unchanged).
    bool ShowOpen();
};

// Fetches the text of an address; raises fp::FetchError on any failure.
class InternetTransfer {
public:
    std::string OpenURL(const std::string& address);
};

} // namespace tolvari
