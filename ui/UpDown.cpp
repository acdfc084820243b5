#include "ui/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

UpDown::UpDown(QWidget* parent) : QSpinBox(parent), buddy(nullptr) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only the arrows are shown: the number lives in the edit beside.
    setFixedWidth(18);
}

void UpDown::place(int position) {
    const QSignalBlocker blocker(this);
    setValue(position);
}

void UpDown::stepBy(int steps) {
    if (buddy != nullptr) {
        bool number = false;
        const int typed = buddy->text().toInt(&number);
        if (number) place(std::clamp(typed, minimum(), maximum()));
    }
    const int next = std::clamp(value() + steps * singleStep(), minimum(), maximum());
    if (next == value()) return;
    if (changing && !changing(next)) return;
    QSpinBox::stepBy(steps);
    if (buddy != nullptr) buddy->setText(QString::number(value()));
}

void UpDown::mouseReleaseEvent(QMouseEvent* event) {
    QSpinBox::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit released();
}

void UpDown::keyReleaseEvent(QKeyEvent* event) {
    QSpinBox::keyReleaseEvent(event);
    const int key = event->key();
    if (!event->isAutoRepeat() &&
        (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown))
        emit released();
}

void UpDown::wheelEvent(QWheelEvent* event) {
    QSpinBox::wheelEvent(event);
    emit released();
}
