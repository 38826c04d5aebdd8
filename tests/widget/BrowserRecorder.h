#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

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
