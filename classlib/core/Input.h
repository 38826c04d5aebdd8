#pragma once

// What a person does to a control reaches the core on one path, whatever the
// backend and the kind of control: the control's peer reports it, with its
// data, as a ControlInput (TApplication::ReportInput); the core queues it,
// and in order, once no other handler runs, has the control take it
// (TControl::TakeInput), which settles what the input changes and says
// which of its handlers runs. So a handler never runs inside another, and
// nothing the person does while a handler runs (or pauses) is lost or read
// as something else.

namespace classlib {

struct ControlInput {
  enum class Kind {
    // A click, or its keyboard equivalent (Space, Enter), or the default
    // action of assistive technology.
    Click,
    // The window's close box, system menu or Alt+F4, after the backend has
    // hidden the window; for a form only.
    Close,
  };
  Kind kind = Kind::Click;
  // What the input carries beyond its kind: the item a person picks in a
  // control that has items, say. 0 where the kind carries nothing.
  int data = 0;
};

}  // namespace classlib
