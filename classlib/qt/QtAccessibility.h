#pragma once

namespace classlib::qt {

// Makes labels known to assistive technology as the core describes them
// (static text, or a link whose default action clicks it) and message boxes
// as alerts. Safe to call more than once; takes effect once.
void InstallAccessibility();

}  // namespace classlib::qt
