// The floor for showing Velkaro's texts at all: a plain Qt 6 Widgets window
// of the same outer size and place with the same labels, buttons and text box
// at the same places, in the same fonts, and nothing else: no layout file, no
// class library, no icon, no pause.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace {

QFont WindowsFont(int pixel_height) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_height);
  return font;
}

QLabel* AddLabel(QWidget* window, const char* text, int x, int y, int pixel_height = 11) {
  auto* label = new QLabel(QString::fromUtf8(text), window);
  label->setFont(WindowsFont(pixel_height));
  label->adjustSize();
  label->move(x, y);
  return label;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("texts"));
  window.setFont(WindowsFont(11));
  AddLabel(&window, "经度  ", 40, 24);
  AddLabel(&window, "纬度  ", 112, 24);
  auto* memo = new QPlainTextEdit(&window);
  memo->setGeometry(24, 56, 169, 161);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setPlainText(
      QString::fromUtf8("11429.3266，3703.6402\n11429.1902，3703.3349\n11429.3166，3703.6503\n"
                        "11429.1229，3703.3325\n11429.3166，3703.6404\n11429.1905，3703.3327\n"
                        "11429.3266，3703.6408\n11429.1925，3703.3328\n11429.4264，3703.6405\n"
                        "11429.1921，3703.3322\n11429.3224，3703.6401"));
  AddLabel(&window, "仅支持计算平面       ", 208, 64);
  auto* area = new QPushButton(QString::fromUtf8("计算面积"), &window);
  area->setGeometry(222, 86, 81, 33);
  auto* close = new QPushButton(QString::fromUtf8("关闭程序"), &window);
  close->setGeometry(221, 144, 89, 33);
  AddLabel(&window, "作者主页:     ", 116, 240);
  QLabel* link = AddLabel(&window, "www.vk.example/GPS", 188, 239, 13);
  QFont underlined = link->font();
  underlined.setUnderline(true);
  link->setFont(underlined);
  link->adjustSize();
  AddLabel(&window, "软件升级     ", 21, 250);
  AddLabel(&window, "作者电话 :       12345678901           ", 117, 261);
  window.setGeometry(263, 180, 345, 322);
  window.show();
  return application.exec();
}
