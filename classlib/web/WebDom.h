#pragma once

// The page's side of the web backend: small JavaScript functions (WebDom.js)
// that make, change and remove the DOM elements that show the windows, and
// the queue of the user's input. Elements are known to C++ by number.
// JavaScript only draws and queues: it never calls into C++, so nothing runs
// while the program waits inside one of the asynchronous calls below.

// The kinds of input that web_next_input gives, defined here only:
// web_start hands them to the page's JavaScript. A change of the visible
// area is the input of no element (0).
enum WebInputKind { kWebClick, kWebCloseBox, kWebViewChanged };

extern "C" {

// Prepares the element table and the input queue, once, with the numbers of
// the kinds of input.
void web_start(int click, int close_box, int view_changed);
// The address of the script that runs the program.
char* web_script_address();
// Tells the page that the program cannot start: it says so in place of the
// window that never comes.
void web_report_start_failure();
// What the person sees of the page, in the page's CSS pixels: its left, top,
// width and height. It changes as the browser's window is resized or the
// phone turned, as the person zooms into the page or pans it, and as an
// on-screen keyboard covers part of it, all of which come as
// kWebViewChanged.
void web_visible_area(int* rect);
// The area the page is laid out in (its layout viewport), as it is when not
// zoomed into: the browser's window, or a phone's screen, less what the
// browser's own bars take, and on some phones less an on-screen keyboard.
void web_layout_area(int* rect);
// How far the person has zoomed into the page: 1 where not, 2 where the
// visible area shows half the page's width.
double web_zoom();
// Whether the primary pointer is a finger rather than a mouse.
int web_touch_screen();
void web_set_icon(const char* data, int size);
void web_set_page_title(const char* title);

// A window: a frame with a title bar (icon, caption, close box) around a
// client area that holds the controls and scrolls when it is too small.
int web_create_window();
// The frame's own parts (the border, the title bar) are drawn at the
// window's density, in pixels per inch of the page's CSS pixels.
void web_update_window(int window, const char* caption, int left, int top, int width, int height,
                       int pixels_per_inch, int text_pixels_per_inch, int extent_width,
                       int extent_height, const char* background, const char* font);
// Where the user types, if anywhere in the window: the top and bottom of
// the text box with the focus, from the window's top; else 0 and 0.
void web_typing_extent(int window, int* extent);
void web_show_window(int window);
// The elements that Tab goes round in the window, in the core's tab order.
void web_set_tab_chain(int window, const int* elements, int count);
void web_hide_window(int window);
// Lays out the windows still hidden, keeping them out of sight.
void web_lay_out_hidden();

// A control in the window, of a kind that the page's table of kinds
// (WebDom.js) knows by the name its peer gives; any other name is an error.
int web_create_control(int window, const char* kind);
void web_update_control(int control, const char* text, int left, int top, int width, int height,
                        const char* font, int decoration, const char* colour,
                        const char* background);
// A state of the control's kind's own (a text box's wrapping, a list's
// items), count strings in UTF-8, by the name that the kind's row in the
// page's table of kinds (WebDom.js) gives it; any other name is an error.
// Setting it is no input.
void web_set_state(int control, const char* name, const char* const* values, int count);
void web_set_accessible_name(int control, const char* name);
void web_measure_text(const char* text, const char* font, int* size);
// How many times larger than this CSS font asks the browser draws text, by
// the person's own settings (a minimum font size, a text-only zoom): 1 where
// they change nothing.
double web_text_zoom(const char* font);
void web_focus(int element);
void web_remove(int element);
// The text box's text in UTF-8, allocated with malloc for the caller to
// free, and its length in bytes: the text may hold NUL characters.
char* web_text_of(int control, int* length);
void web_set_text(int control, const char* text, int length);

// Waits for the user's next input: returns the element's number and sets its
// kind and what it carries (0 where nothing). Asynchronous: the program
// waits in it while the browser runs.
int web_next_input(int* kind, int* data);

// The message box: a modal dialog, placed by web_place_box once its size
// (web_box_size) is known. web_wait_box returns 0 when the user has dismissed it, 1 when the
// visible area changed and the box should be placed again.
void web_open_box(const char* caption, const char* text, int wrap_width, double scale);
void web_box_size(int* size);
void web_place_box(int left, int top);
int web_wait_box();

// Lets the browser run the tasks and the painting that are due, and returns
// after them. Asynchronous.
void web_hand_back();

// Opens the address in a new browsing context that cannot reach this page.
int web_open_address(const char* address);
}
