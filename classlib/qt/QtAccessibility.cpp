#include "classlib/qt/QtAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "classlib/qt/QtControls.h"
#include "classlib/qt/QtMessageBox.h"

namespace classlib::qt {

namespace {

// What assistive technology sees of a label: static text, or, for a label
// with a click handler, a link whose press action (its default, the one a
// screen reader offers first) does what a mouse click does.
class LabelAccessible final : public QAccessibleWidget {
 public:
  explicit LabelAccessible(LabelWidget* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QAccessible::Role role() const override {
    return Label()->IsLink() ? QAccessible::Link : QAccessible::StaticText;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.linked = Label()->IsLink();
    return state;
  }

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
      return QString::fromStdString(Label()->AccessibleName());
    return QAccessibleWidget::text(type);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Label()->IsLink()) names.prepend(pressAction());
    return names;
  }

  // The click runs once the request has been answered: a handler may open a
  // modal box, and the screen reader that asked must not wait until the user
  // has closed it.
  void doAction(const QString& action) override {
    if (action == pressAction() && Label()->IsLink()) {
      auto* widget = static_cast<LabelWidget*>(this->widget());
      QMetaObject::invokeMethod(
          widget, [widget] { widget->Click(); }, Qt::QueuedConnection);
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  const TLabel* Label() const { return &static_cast<LabelWidget*>(widget())->Label(); }
};

QAccessibleInterface* CreateAccessible(const QString&, QObject* object) {
  if (auto* label = dynamic_cast<LabelWidget*>(object)) return new LabelAccessible(label);
  // A message box is an alert, named by its caption, as screen readers expect
  // of one.
  if (auto* box = dynamic_cast<PlainMessageBox*>(object))
    return new QAccessibleWidget(box, QAccessible::AlertMessage);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  [[maybe_unused]] static const bool installed =
      (QAccessible::installFactory(CreateAccessible), true);
}

}  // namespace classlib::qt
