/*
 * Initializes the application, creates its window and runs until termination.
 */
#include "Unit1.h"

int main() {
  using classlib::Application;
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
