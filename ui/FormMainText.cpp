// The data text: the window's joint table and parameters written in the input language, and the rebuild that
// parses it into a new model.

#include "ui/FormMain.h"
#include "ui/DataLayout.h"

#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/language/Language.h"
#include "truss/FemQor.h"

DataLayout TFormMain::layout() const {
    DataLayout layout;
    layout.length = length_;
    layout.height = height_;
    layout.origin = origin_;
    layout.material = material_;
    layout.stressRatio = stressRatio_;
    layout.property = property_;
    layout.iterations = iterations_;
    layout.distance = distance_;
    layout.crossings = crossings_;
    layout.redundancy = redundancy_;
    layout.geometryIterations = geometryIterations_;
    layout.symmetryKind = symmetryKind_;
    layout.modified = dataModified_;
    layout.coordinates = coordinates_;
    layout.supports = supports_;
    layout.loads = loads_;
    layout.movable = movable_;
    return layout;
}

void TFormMain::setLayout(const DataLayout& layout) {
    length_ = layout.length;
    height_ = layout.height;
    origin_ = layout.origin;
    material_ = layout.material;
    stressRatio_ = layout.stressRatio;
    property_ = layout.property;
    iterations_ = layout.iterations;
    distance_ = layout.distance;
    crossings_ = layout.crossings;
    redundancy_ = layout.redundancy;
    geometryIterations_ = layout.geometryIterations;
    symmetryKind_ = layout.symmetryKind;
    dataModified_ = layout.modified;
    coordinates_ = layout.coordinates;
    supports_ = layout.supports;
    loads_ = layout.loads;
    movable_ = layout.movable;
}

std::string TFormMain::DataText() const { return kelo::Language::translate(layout().text(), 0, 0); }

void TFormMain::GenerateFile(const std::string& fileName) {
    const std::string text = DataText();
    if (!fileName.empty()) {
        kelo::FileWrite::write(fileName, text);
        InvalidateOpenGL();
        return;
    }
    // A run further up the stack still uses the model and its optimization: they stay until it returns.
    if (running_ > 0) return;
    const int selected = fem_ != nullptr ? fem_->pointSelected_ : -1;
    try {
        NewFem();
    } catch (const kelo::Error& error) {
        // Back to the defaults; a failure while doing so is only reported, so that it cannot repeat forever.
        if (!recovering_) {
            recovering_ = true;
            ResetData();
            recovering_ = false;
            if (fem_ != nullptr) fem_->dataError_ = true;
        }
        MessageError(error.message_, error.kind_);
        InvalidateOpenGL();
        return;
    }
    fem_->pointSelected_ = selected;
    fem_->read(text.c_str(), false, true, 0);
    CopyData();
    Actualized();
    MessageTrace("");
    InvalidateOpenGL();
}

