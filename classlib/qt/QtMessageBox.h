#pragma once

#include <QMessageBox>

#include "classlib/core/Backend.h"

namespace classlib::qt {

// The plain message box. It centres itself, frame included, on the whole
// screen: Qt centres a box without a parent on the available area, which
// comes out too high on some screens.
class PlainMessageBox final : public QMessageBox {
 public:
  // The object name of the label that shows the text.
  static constexpr char kTextName[] = "classlib_message_text";

  explicit PlainMessageBox(const MessageBoxRequest& request);

 protected:
  bool event(QEvent* event) override;

 private:
  void Centre();
};

}  // namespace classlib::qt
