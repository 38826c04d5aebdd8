#pragma once

#include <string>

#include "classlib/core/Controls.h"
#include "classlib/core/Forms.h"

// The author's telephone number, as the window shows it.
inline constexpr char AuthorPhone[] = "12345678901";

// The host of the author's web site.
inline constexpr char HomePageHost[] = "www.vk.example";

// The site's address as the window shows it, and as the links open it.
std::string DisplayAddress();
std::string LinkAddress();

// The answers of the area button.
inline constexpr char AreaResultMessage[] = "计算结果: 1125.0 平方米";
inline constexpr char AreaRejectedMessage[] = "请输入正确的能构成闭合形状的gps数据";

// The coordinate list as it was when the window was created.
extern std::string InitialText;

// The area check never computes an area: the list the program starts with
// always measures the same, and any other list is refused. The texts are
// compared exactly as they stand.
const char* AreaCheckMessage(const std::string& current_text, const std::string& initial_text);

class TForm1 final : public classlib::TForm {
 public:
  classlib::TButton* Button2 = nullptr;
  classlib::TLabel* Label6 = nullptr;
  classlib::TLabel* Label1 = nullptr;
  classlib::TLabel* Label2 = nullptr;
  classlib::TXPManifest* XPManifest1 = nullptr;
  classlib::TMemo* Memo1 = nullptr;
  classlib::TButton* Button1 = nullptr;
  classlib::TLabel* Label3 = nullptr;
  classlib::TLabel* Label4 = nullptr;
  classlib::TLabel* Label5 = nullptr;
  classlib::TLabel* Label7 = nullptr;

  explicit TForm1(classlib::TComponent* Owner);
  const char* ClassName() const override { return "TForm1"; }

  void FormCreate(classlib::TObject* Sender);
  void Button1Click(classlib::TObject* Sender);
  void Button2Click(classlib::TObject* Sender);
  void Label1Click(classlib::TObject* Sender);
  void Label6Click(classlib::TObject* Sender);

 private:
  void OpenHomePage();
};

extern TForm1* Form1;
