#pragma once

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <memory>

#include "Unit1.h"
#include "classlib/qt/QtWidgets.h"

// Takes the place of the desktop's browser in widget tests: installed with
// QDesktopServices::setUrlHandler(scheme, &recorder, "open"), it records every
// address it is asked to open.
class BrowserRecorder final : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

// The real window, built from the program's own layout and shown, with a
// browser that only records what the window asks it to open.
class MainWindowFixture : public testing::Test {
 protected:
  void SetUp() override {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser_, "open");
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Load();
    form_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(classlib::qt::WidgetOf(*form_)));
  }

  void TearDown() override {
    form_.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  }

  BrowserRecorder browser_;
  std::unique_ptr<TForm1> form_;
};
