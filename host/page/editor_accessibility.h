#pragma once
// The source editor's events for assistive technology. The editor component tells each caret
// move and each edit to assistive tools with its offset in characters, which it counts from the
// start of the text every time (on a page of megabytes, tens of milliseconds a keystroke), and
// each change of colouring as a change of the text's attributes. So while no assistive tool
// listens, the editor has the plain interface of an editable widget and its SCN_MODIFIED tells
// of an edit only SC_MOD_BEFOREINSERT and SC_MOD_BEFOREDELETE (not SC_MOD_INSERTTEXT,
// SC_MOD_DELETETEXT or SC_MOD_CHANGESTYLE); once one listens, the editor's own interface and
// every event come back.
class QsciScintilla;

namespace fphost {

void quietenEditorForAssistiveTools(QsciScintilla& editor);

} // namespace fphost
