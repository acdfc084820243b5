// Mouse editing of joints and view navigation: the six joint tools and their prompts, clicks and drags on the
// drawing (add, change, delete and move joints on the grid, pan, zoom), the double click, the zoom commands and
// the four switches of the View menu. Every change of a joint rebuilds the model from the joint table.

#include "ui/FormMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "kelo/core/Vector.h"
#include "kelo/model/Point.h"
#include "kelo/view/GLWidget.h"
#include "kelo/view/OpenGLFemQor.h"
#include "truss/FemQor.h"

namespace {

// What panel 0 asks for while a joint tool is down, in the tools' order.
const char* const prompts[6] = {
    "Pinchar un nudo para borrarlo",
    "Pinchar un punto para añadir un nudo",
    "Pinchar un punto para añadir un nudo con el desplazamiento X fijado",
    "Pinchar un punto para añadir un nudo con el desplazamiento Y fijado",
    "Pinchar un punto para añadir un nudo con todos los desplazamientos fijados",
    "Pinchar un punto para añadir un nudo con una carga aplicada",
};

constexpr Qt::KeyboardModifiers editModifiers = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

}  // namespace

TFormMain::JointTool TFormMain::jointTool() const {
    for (int i = 0; i < 6; ++i)
        if (checkButton(i)->isChecked()) return JointTool(i);
    return ToolNone;
}

bool TFormMain::graphEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter) {
        PanelGraphMouseEnter();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The view works in the drawing's device pixels.
    const double ratio = glWidget_->devicePixelRatioF();
    const int x = static_cast<int>(std::lround(mouse->position().x() * ratio));
    const int y = static_cast<int>(std::lround(mouse->position().y() * ratio));
    switch (type) {
    case QEvent::MouseButtonPress:
        PanelGraphMouseDown(mouse->button(), mouse->modifiers(), x, y);
        break;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click comes after the double click itself and starts no drag.
        PanelGraphDblClick();
        PanelGraphMouseDown(mouse->button(), mouse->modifiers(), x, y);
        break;
    case QEvent::MouseMove:
        PanelGraphMouseMove(mouse->buttons(), mouse->modifiers(), x, y);
        break;
    default:
        PanelGraphMouseUp();
        break;
    }
    return true;
}

void TFormMain::shownOrigin(double& x, double& y) const {
    // The table's fractions are measured from the corner of the domain the model shows: where the file put it
    // while the data are as opened, the origin after an edit.
    const kelo::Matrix<double>* domain = fem_ != nullptr ? &fem_->domain_ : nullptr;
    if (domain != nullptr && domain->rows() > 0 && domain->cols() >= 2) {
        x = (*domain)[0][0];
        y = (*domain)[0][1];
        for (int i = 1; i < domain->rows(); ++i) {
            x = std::min(x, (*domain)[i][0]);
            y = std::min(y, (*domain)[i][1]);
        }
        // The table is in the unit the data were written in, the model in the truss's own.
        x = fem_->toDataUnit(x, 1);
        y = fem_->toDataUnit(y, 1);
        return;
    }
    const bool asOpened = !dataModified_ && origin_.size() >= 2;
    x = asOpened ? origin_[0] : 0;
    y = asOpened ? origin_[1] : 0;
}

bool TFormMain::pickGridPoint(int x, int y, double& pointX, double& pointY) {
    if (openGL_ == nullptr || glWidget_ == nullptr || glWidget_->createFailed() || openGL_->window_ == nullptr)
        return false;
    const bool hit = openGL_->pointClosest(x, y, pointX, pointY);
    // Picking draws into the drawing's buffer: the picture is drawn again.
    glWidget_->update();
    return hit;
}

void TFormMain::PanelGraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    dragButton_ = button;
    if (doubleClicked_)
        doubleClicked_ = false;
    else
        dragging_ = true;
    lastX_ = x;
    lastY_ = y;
    // Joints are edited with a plain left click, on a model that has not been optimized, and never under a run
    // that is still finishing its iteration.
    if (button != Qt::LeftButton || (shift & editModifiers) != 0) return;
    if (fem_ == nullptr || !fem_->stop_ || running_ > 0) return;
    const JointTool tool = jointTool();
    if (tool == ToolLoad) {
        EditLoadExit();
        EditAngleExit();
    }
    double px = 0, py = 0;
    if (tool == ToolLoad) {
        const double alpha = angle_ * 0.017453292519943295;
        px = std::cos(alpha) * loadFactor_ * loadUnit_;
        py = std::sin(alpha) * loadFactor_ * loadUnit_;
        if (std::fabs(px) < 1e-6) px = 0;
        if (std::fabs(py) < 1e-6) py = 0;
    }
    double gx = 0, gy = 0;
    if (!pickGridPoint(x, y, gx, gy)) return;
    kelo::Vector<double> at(2, gx, gy);
    const double tolerance = tool == ToolDelete || tool == ToolNone ? 0.1 : 0.0001;
    kelo::Point* point = fem_->pointCoordinates(at, tolerance, 1.0, false);
    int row = point != nullptr ? fem_->IndicePunto(point) : -1;
    if (row >= coordinates_.rows()) row = -1;   // a point the model made itself is no joint of the table

    if (tool == ToolNone) {
        if (row >= 0 && !fem_->results_) fem_->pointSelected_ = row;
        return;
    }
    if (tool == ToolDelete) {
        if (row < 0) return;
        coordinates_.erase(row);
        supports_.erase(row);
        loads_.erase(row);
        movable_.erase(row);
        if (coordinates_.rows() == 0) {
            ToolButtonJointNone->setChecked(false);
            SaveSettings();
            MessageInformation("");
        }
    } else {
        if (row < 0) {
            row = coordinates_.rows();
            coordinates_.resize(row + 1, 2);
            supports_.resize(row + 1, 2);
            loads_.resize(row + 1, 2);
            movable_.resize(row + 1, 2);
            double ox = 0, oy = 0;
            shownOrigin(ox, oy);
            coordinates_[row][0] = (fem_->toDataUnit(gx, 1) - ox) / length_;
            coordinates_[row][1] = (fem_->toDataUnit(gy, 1) - oy) / height_;
            supports_[row][0] = supports_[row][1] = false;
            loads_[row][0] = loads_[row][1] = 0;
        }
        switch (tool) {
        case ToolPlain:
            supports_[row][0] = supports_[row][1] = false;
            loads_[row][0] = loads_[row][1] = 0;
            break;
        case ToolXFixed:
            supports_[row][0] = true;
            supports_[row][1] = false;
            loads_[row][0] = 0;
            break;
        case ToolYFixed:
            supports_[row][0] = false;
            supports_[row][1] = true;
            loads_[row][1] = 0;
            break;
        case ToolAllFixed:
            supports_[row][0] = supports_[row][1] = true;
            loads_[row][0] = loads_[row][1] = 0;
            break;
        default:   // the load tool keeps the supports and loads only what is free
            loads_[row][0] = supports_[row][0] ? 0 : px;
            loads_[row][1] = supports_[row][1] ? 0 : py;
            break;
        }
        movable_[row][0] = ToolButtonJointXMovement->isChecked() || ToolButtonJointAllMovement->isChecked();
        movable_[row][1] = ToolButtonJointYMovement->isChecked() || ToolButtonJointAllMovement->isChecked();
    }
    GenerateFile("");
    ModifiedData();
}

void TFormMain::PanelGraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
    if (openGL_ == nullptr || buttons == Qt::NoButton || !dragging_) return;
    if ((shift & editModifiers) != 0) return;
    if (dragButton_ == Qt::RightButton) {
        // Up zooms in, down zooms out: a tenth of the height is a factor 1.1.
        const double c = static_cast<double>(y - lastY_) / std::max(1, glWidget_->height());
        const double factor = y > lastY_ ? 1 / (1 + c) : 1 - c;
        openGL_->zoom_ *= factor;
        openGL_->panX_ *= factor;
        openGL_->panY_ *= factor;
        lastX_ = x;
        lastY_ = y;
        InvalidateOpenGL();
        return;
    }
    if (dragButton_ != Qt::LeftButton) return;
    if (fem_ != nullptr && fem_->pointSelected_ != -1) {
        const int row = fem_->pointSelected_;
        if (running_ > 0 || row < 0 || row >= coordinates_.rows()) return;
        double gx = 0, gy = 0;
        if (!pickGridPoint(x, y, gx, gy)) return;
        double ox = 0, oy = 0;
        shownOrigin(ox, oy);
        const double u = (fem_->toDataUnit(gx, 1) - ox) / length_, v = (fem_->toDataUnit(gy, 1) - oy) / height_;
        // A joint never moves onto a grid point that holds one (itself included).
        for (int i = 0; i < coordinates_.rows(); ++i)
            if (std::fabs(coordinates_[i][0] - u) < 1e-9 && std::fabs(coordinates_[i][1] - v) < 1e-9) return;
        coordinates_[row][0] = u;
        coordinates_[row][1] = v;
        GenerateFile("");
        ModifiedData();
        // The new model ends no drag: the joint follows the mouse until it is let go.
        dragging_ = true;
        return;
    }
    openGL_->panX_ += x - lastX_;
    openGL_->panY_ -= y - lastY_;
    lastX_ = x;
    lastY_ = y;
    InvalidateOpenGL();
}

void TFormMain::PanelGraphMouseUp() {
    dragging_ = false;
    if (fem_ != nullptr) fem_->pointSelected_ = -1;
}

void TFormMain::PanelGraphMouseEnter() { InvalidateOpenGL(); }

void TFormMain::PanelGraphDblClick() {
    dragging_ = false;
    doubleClicked_ = true;
    if (openGL_ == nullptr) return;
    openGL_->resetDibujo();
    if (fem_ != nullptr) fem_->pointSelected_ = -1;
    InvalidateOpenGL();
}

void TFormMain::MenuZoomInClick() {
    if (openGL_ == nullptr) return;
    openGL_->zoom_ *= 1.05;
    InvalidateOpenGL();
}

void TFormMain::MenuZoomOutClick() {
    if (openGL_ == nullptr) return;
    openGL_->zoom_ /= 1.05;
    InvalidateOpenGL();
}

void TFormMain::MenuZoomAllClick() { PanelGraphDblClick(); }

void TFormMain::MenuGridClick() {
    CopyData();
    InvalidateOpenGL();
}

void TFormMain::MenuJointsClick() {
    CopyData();
    InvalidateOpenGL();
}

void TFormMain::MenuSupportsClick() {
    if (openGL_ != nullptr)
        openGL_->drawFlags_ = MenuSupports->isChecked() ? openGL_->drawFlags_ | 4 : openGL_->drawFlags_ & ~4;
    InvalidateOpenGL();
}

void TFormMain::MenuLoadsClick() {
    if (openGL_ != nullptr)
        openGL_->drawFlags_ = MenuLoads->isChecked() ? openGL_->drawFlags_ | 8 : openGL_->drawFlags_ & ~8;
    InvalidateOpenGL();
}

void TFormMain::ToolButtonJointClick(JointTool tool) {
    QToolButton* button = checkButton(tool);
    if (!ConfirmClearDataResults(false)) {
        button->setChecked(false);
        return;
    }
    SaveSettings();
    // The model is built again without results, so that clicks edit it; the data stay as they were.
    GenerateFile("");
    if (button->isChecked())
        MessageInformation(prompts[tool]);
    else
        MessageInformation(coordinates_.rows() > 0 ? "Arrastrar un nudo para moverlo" : "");
}

void TFormMain::ToolButtonJointMouseMove() {
    // A value typed into the length/height, stress or iteration edit is taken before a tool is clicked; a value
    // that was refused is not shown again until it is edited.
    if (EditLength->isModified() || EditStress->isModified() || EditIterations->isModified()) ExitControlModified();
}
