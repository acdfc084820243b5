#pragma once

#include <QLabel>

// A one-line panel of the status bar. A text wider than the panel is drawn up to where the room ends and closed
// with an ellipsis, so that the reader sees it goes on, instead of being cut off in the middle of a number.
// text() keeps the whole text.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The text as drawn: the whole of it when it fits, else its longest head that fits with the ellipsis.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;
};
