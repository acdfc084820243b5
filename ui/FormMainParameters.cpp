// The lower tool bar: the parameters of the design problem, each an edit with its up-down, the symmetry list and
// "Defecto". An edit's value is taken by its exit rule, which brings it into range and applies it.

#include <array>
#include "ui/FormMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolBar>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "kelo/core/Error.h"
#include "truss/FemQor.h"
#include "truss/Optimization.h"
#include "ui/Texts.h"
#include "ui/UpDown.h"

using ui::latin1;

namespace {

// A real as typed: the whole text must be a number with '.' as the decimal point.
double toReal(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (text.empty() || end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        throw kelo::Error(3);
    return value;
}

int toInteger(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (text.empty() || end == begin || *end != '\0' || errno == ERANGE || value > 2147483647L ||
        value < -2147483647L - 1)
        throw kelo::Error(3);
    return static_cast<int>(value);
}

// A typed real brought into [low, high]: the edit shows the bound when it had to be taken, and the up-down
// moves to the value in steps of step.
double clampReal(QLineEdit* edit, UpDown* upDown, double value, double low, double high, double step,
                 std::string (*format)(double)) {
    if (value < low || value > high) {
        value = value < low ? low : high;
        edit->setText(QString::fromLatin1(format(value)));
    }
    upDown->place(static_cast<int>(std::lround(value / step)));
    return value;
}

// The edit and its up-down back at a value kept.
void showReal(QLineEdit* edit, UpDown* upDown, double value, double step, std::string (*format)(double)) {
    edit->setText(QString::fromLatin1(format(value)));
    upDown->place(static_cast<int>(std::lround(value / step)));
}

// The same for a typed integer, the up-down moving to the value itself.
int clampInteger(QLineEdit* edit, UpDown* upDown, int value, int low, int high) {
    if (value < low || value > high) {
        value = value < low ? low : high;
        edit->setText(QString::number(value));
    }
    upDown->place(value);
    return value;
}

}  // namespace

void TFormMain::buildParameters() {
    ToolBarDown = new QToolBar(QStringLiteral("ToolBarDown"), this);
    ToolBarDown->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, ToolBarDown);
    // The captions that are the same in both languages are set here; hints and the rest come with the language.
    auto label = [this](const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ToolBarDown->addWidget(l);
        return l;
    };
    const auto* realText = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    const auto* signedText = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), this);
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto edit = [this](const QValidator* validator) {
        auto* e = new QLineEdit(this);
        e->setValidator(validator);
        e->setFixedWidth(48);
        ToolBarDown->addWidget(e);
        return e;
    };
    auto upDown = [this](QLineEdit* buddy) {
        auto* u = new UpDown(this);
        u->buddy = buddy;
        ToolBarDown->addWidget(u);
        return u;
    };
    LabelLength = label(QStringLiteral("L/H "));
    EditLength = edit(realText);
    UpDownLength = upDown(nullptr);
    LabelStress1 = label(QString::fromUtf8("\xcf\x83""c/\xcf\x83""t "));
    EditStress = edit(realText);
    UpDownStress = upDown(nullptr);
    LabelLoad = label(QStringLiteral("P "));
    EditLoad = edit(realText);
    UpDownLoad = upDown(nullptr);
    LabelAngle = label(QString::fromUtf8("\xce\xb1 "));
    EditAngle = edit(signedText);
    UpDownAngle = upDown(EditAngle);
    LabelIterations = label(QStringLiteral("Iter "));
    EditIterations = edit(digits);
    UpDownIterations = upDown(EditIterations);
    LabelGrid = label(QString());
    EditGrid = edit(digits);
    UpDownGrid = upDown(EditGrid);
    ComboBoxSymmetry = new QComboBox(this);
    ToolBarDown->addWidget(ComboBoxSymmetry);
    ButtonDefault = new QPushButton(this);
    ToolBarDown->addWidget(ButtonDefault);

    // An edit is left or confirmed: its rule runs once the event that ended the edit is done, so that the
    // click that took the focus away reaches its control whole. A text the rule has already had (taken, or
    // refused and shown) is not taken again: a refusal's box, which takes the focus, shows it once.
    const std::array<EditRule, 6> rules = editRules();
    for (const auto& rule : rules)
        connect(
            rule.edit, &QLineEdit::editingFinished, this,
            [this, edit = rule.edit, exit = rule.exit] {
                if (edit->isModified()) (this->*exit)();
            },
            Qt::QueuedConnection);

    // The unbound up-downs stand for position x step.
    const struct {
        QLineEdit* edit;
        UpDown* upDown;
        double step;
        void (TFormMain::*exit)();
    } unbound[] = {{EditLength, UpDownLength, 0.1, &TFormMain::EditLengthExit},
                   {EditStress, UpDownStress, 0.05, &TFormMain::EditStressExit},
                   {EditLoad, UpDownLoad, 0.1, &TFormMain::EditLoadExit}};
    for (const auto& u : unbound) {
        u.upDown->changing = [this, u](int n) {
            bool allowed = true;
            guardedCommand([&] { allowed = UpDownChangingEx(u.edit, u.upDown, u.step, n, u.exit); });
            return allowed;
        };
        onSignal(u.upDown, &UpDown::released, [this, u] { UpDownMouseUp(u.edit, u.upDown, u.step, u.exit); });
    }
    UpDownAngle->changing = [this](int n) { return UpDownAngleChangingEx(n); };
    onSignal(UpDownAngle, &UpDown::released, [this] { EditAngleExit(); });
    onSignal(UpDownIterations, &UpDown::released, [this] { EditIterationsExit(); });
    onSignal(UpDownGrid, &UpDown::released, [this] { EditGridExit(); });

    connect(ComboBoxSymmetry, &QComboBox::activated, this, [this](int index) { ComboBoxSymmetryChange(index); });
    onSignal(ButtonDefault, &QPushButton::clicked, [this] { ButtonDefaultClick(); });
}

template <class Rule>
void TFormMain::guarded(QLineEdit* edit, Rule rule) {
    // The box of a refused value takes the focus, which ends an edit once more: that brings no new value.
    if (ruleReporting_) return;
    // A run further up the stack uses the parameters as they were when it started: a value typed then waits,
    // still marked as typed, for the next command that takes the values.
    if (running_ > 0) return;
    const std::string typed = latin1(edit->text());
    // The text is being taken: the end of the edit that the question box brings (it takes the focus) finds
    // nothing new to take.
    edit->setModified(false);
    try {
        rule(typed);
    } catch (...) {
        // Shown once: the text stays as typed, and only a new edit of it brings the rule back by the tools.
        ++ruleFailures_;
        ruleReporting_ = true;
        // Memory that ran out while the value rebuilt the model is no fault of the value: it is told as itself.
        bool memory = false;
        try {
            throw;
        } catch (const kelo::Error& error) {
            memory = error.kind_ == 4;
            if (memory) MessageError(error.message_, error.kind_);
        } catch (...) {
        }
        if (!memory) MessageError("'" + typed + "' no es un valor válido", 3);
        ruleReporting_ = false;
    }
}

void TFormMain::EditLengthExit() {
    guarded(EditLength, [this](const std::string& typed) {
        const double value = clampReal(EditLength, UpDownLength, toReal(typed), 0.1, 20, 0.1, shortest);
        if (std::fabs(length_ - value * height_) > 1e-6) {
            if (!ConfirmClearDataResults(false)) {
                // The results stay, and so does the value they belong to.
                showReal(EditLength, UpDownLength, length_ / height_, 0.1, shortest);
                return;
            }
            length_ = value * height_;
            ClearData(true);
        }
    });
}

void TFormMain::EditStressExit() {
    guarded(EditStress, [this](const std::string& typed) {
        const double value = clampReal(EditStress, UpDownStress, toReal(typed), 0.05, 1, 0.05, shortest);
        if (std::fabs(stressRatio_ - value) > 1e-6) {
            if (!ConfirmClearDataResults(false)) {
                showReal(EditStress, UpDownStress, stressRatio_, 0.05, shortest);
                return;
            }
            stressRatio_ = value;
            ClearData(true);
        }
    });
}

void TFormMain::EditLoadExit() {
    guarded(EditLoad, [this](const std::string& typed) {
        loadFactor_ = clampReal(EditLoad, UpDownLoad, toReal(typed), 0.1, 10, 0.1, shortest);
    });
}

void TFormMain::EditAngleExit() {
    guarded(EditAngle, [this](const std::string& typed) {
        angle_ = clampReal(EditAngle, UpDownAngle, toReal(typed), -180, 180, 1, shortest);
    });
}

void TFormMain::EditIterationsExit() {
    guarded(EditIterations, [this](const std::string& typed) {
        const int value = clampInteger(EditIterations, UpDownIterations, toInteger(typed), 1, 999);
        if (value != iterations_) {
            iterations_ = value;
            if (fem_ != nullptr && fem_->started_) {
                if (value > fem_->iterationLimit_) {
                    fem_->finished_ = false;
                    MessageInformation("Optimización pausada");
                } else if (optimization_ != nullptr && value <= optimization_->iteration_) {
                    // A run cannot end before the iterations it has done.
                    iterations_ = optimization_->iteration_;
                    EditIterations->setText(QString::number(iterations_));
                    UpDownIterations->place(iterations_);
                    fem_->finished_ = true;
                    MessageInformation("Optimización terminada");
                }
            }
        }
        CopyData();
    });
}

void TFormMain::EditGridExit() {
    guarded(EditGrid, [this](const std::string& typed) {
        const int value = clampInteger(EditGrid, UpDownGrid, toInteger(typed), 2, 200);
        if (value != grid_) grid_ = value;
        CopyData();
        InvalidateOpenGL();
    });
}

void TFormMain::ComboBoxSymmetryChange(int index) {
    if (running_ > 0) return;
    guardedCommand([&] {
        // The same item picked again changes nothing, and so costs no results.
        if (index == symmetryKind_) return;
        if (!ConfirmClearDataResults(false)) {
            ComboBoxSymmetry->setCurrentIndex(symmetryKind_);
            return;
        }
        symmetryKind_ = index;
        ClearData(true);
    });
}

// Each parameter edit with the rule that takes its text.
std::array<TFormMain::EditRule, 6> TFormMain::editRules() {
    return {{{EditLength, &TFormMain::EditLengthExit},
             {EditStress, &TFormMain::EditStressExit},
             {EditLoad, &TFormMain::EditLoadExit},
             {EditAngle, &TFormMain::EditAngleExit},
             {EditIterations, &TFormMain::EditIterationsExit},
             {EditGrid, &TFormMain::EditGridExit}}};
}

bool TFormMain::TakeTypedValues() {
    const int failures = ruleFailures_;
    const std::array<EditRule, 6> rules = editRules();
    for (const auto& rule : rules)
        if (rule.edit->isModified()) (this->*rule.exit)();
    return ruleFailures_ == failures;
}

bool TFormMain::UpDownChangingEx(QLineEdit* edit, UpDown* upDown, double step, int n, void (TFormMain::*exit)()) {
    // An edit that is no number, or lies more than a step above the new position, is out of step with its
    // up-down: the edit takes the up-down's value instead of the step.
    bool number = true;
    double value = 0;
    try {
        value = toReal(latin1(edit->text()));
    } catch (const kelo::Error&) {
        number = false;
    }
    if (number && value - step * n < step + 1e-6) return true;
    edit->setText(QString::fromLatin1(shortest(upDown->value() * step)));
    (this->*exit)();
    return false;
}

bool TFormMain::UpDownAngleChangingEx(int n) {
    if (n > UpDownAngle->value() || n % 15 == 0) return true;
    const int landed = 15 * ((n + 15) / 15);
    EditAngle->setText(QString::number(landed));
    UpDownAngle->place(landed);
    return false;
}

void TFormMain::UpDownMouseUp(QLineEdit* edit, UpDown* upDown, double step, void (TFormMain::*exit)()) {
    // The exit rule asks before a new value costs results, and on a No brings both controls back.
    edit->setText(QString::fromLatin1(shortest(upDown->value() * step)));
    (this->*exit)();
}

void TFormMain::DefaultParameters() {
    height_ = 1;
    length_ = 1.5;
    stressRatio_ = 1;
    loadFactor_ = 1;
    angle_ = -90;
    iterations_ = 100;
    grid_ = 50;
    symmetryKind_ = 0;
    EditLength->setText(QStringLiteral("1.5"));
    EditStress->setText(QStringLiteral("1"));
    EditLoad->setText(QStringLiteral("1"));
    EditAngle->setText(QStringLiteral("-90"));
    EditIterations->setText(QStringLiteral("100"));
    EditGrid->setText(QStringLiteral("50"));
    UpDownLength->place(15);
    UpDownStress->place(20);
    UpDownLoad->place(10);
    UpDownAngle->place(-90);
    UpDownIterations->place(100);
    UpDownGrid->place(50);
    ComboBoxSymmetry->setCurrentIndex(0);
}

void TFormMain::ButtonDefaultClick() {
    guardedCommand([this] {
        if (!ConfirmClearDataResults(false)) return;
        DefaultParameters();
        ClearData(true);
    });
}

void TFormMain::ModifiedData() {
    dataModified_ = true;
    if (origin_.size() < 2) origin_.resize(2);
    origin_[0] = 0;
    origin_[1] = 0;
    EnableMenusButtons();
}
