#pragma once

// The peers of labels, buttons and text boxes: Qt widgets in a form's client
// area.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <memory>

#include "classlib/core/Controls.h"
#include "classlib/core/Forms.h"

namespace classlib::qt {

QColor ToQColor(TColor color);
// The font, at this height in pixels (a control's ScreenFontHeight()).
QFont ToQFont(const TFont& font, int height);

// What every peer of the Qt backend offers: the widget that shows its control.
// The widget may already be gone, destroyed by Qt along with its window.
class QtPeer {
 public:
  virtual ~QtPeer() = default;
  virtual QWidget* Widget() const = 0;
};

// The widget of a label. Assistive technology reaches the label through it.
class LabelWidget final : public QLabel {
 public:
  LabelWidget(TLabel& label, QWidget* parent);
  const TLabel& Label() const { return label_; }
  // The person clicked the label, or had it clicked.
  void Click() { TApplication::ReportInput(label_, {ControlInput::Kind::Click}); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TLabel& label_;
  bool pressed_ = false;
};

// The peer of the control in a window's client area, or null for a class
// that the backend does not show.
std::unique_ptr<ControlPeer> CreateQtPeer(TControl& control, QWidget* client);

}  // namespace classlib::qt
