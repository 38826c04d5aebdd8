#pragma once

#include <QDialog>

#include "classlib/core/Backend.h"

class QLabel;
class QPushButton;

namespace classlib::qt {

// The plain message box: the text, wrapped at the width the core asks for,
// over one OK button that Enter and Esc also press. It centres itself, frame
// included, on the whole screen, again whenever its frame changes.
// Assistive technology meets it as an alert.
class PlainMessageBox final : public QDialog {
 public:
  // The box belongs to the given window, when there is one: a compositor
  // that places windows itself (Wayland) then shows it as that window's
  // dialog. It is made without its text, so that it can be made ahead of
  // time, and takes it with SetRequest.
  explicit PlainMessageBox(QWidget* owner);

  // Takes the caption and text to show next, and sizes itself to them.
  void SetRequest(const MessageBoxRequest& request);

  QLabel* TextLabel() const { return text_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void Centre();

  QLabel* text_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace classlib::qt
