#pragma once
// What the page tabs show before the first page opens: the source editor as it looks empty and
// disabled (its margins with the first line's number, its horizontal scroll bar), drawn without
// the editor, which is made only when a page opens.
#include <QAbstractScrollArea>

namespace fphost {

class EmptyPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit EmptyPageView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int marginsWidth() const;
};

} // namespace fphost
