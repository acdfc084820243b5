#pragma once

#include <QSpinBox>

#include <functional>

class QLineEdit;

// The up-down button beside a parameter edit: a position in a range, moved a step at a time. Before every step
// `changing` may refuse the new position; `released` follows each finished use (mouse button or arrow key let go,
// a wheel turn). A bound up-down takes its position from its edit's number before a step and writes the new
// position into the edit after it; an unbound one leaves the edit alone.
class UpDown : public QSpinBox {
    Q_OBJECT

public:
    explicit UpDown(QWidget* parent = nullptr);

    std::function<bool(int position)> changing;
    QLineEdit* buddy;   // the bound edit, or null

    // The position without a change signal.
    void place(int position);

signals:
    void released();

protected:
    void stepBy(int steps) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
