#pragma once

// The page's side of the web backend: small JavaScript functions that make,
// change and remove the DOM elements that show the windows, and the queue of
// the user's input. Elements are known to C++ by number. JavaScript only
// draws and queues: it never calls into C++, so nothing runs while the
// program waits inside one of the asynchronous calls below.

extern "C" {

// Prepares the element table and the input queue, once.
void web_start();
// The address of the script that runs the program.
char* web_script_address();
// The page's visible area, in CSS pixels: its left, top, width and height.
// It changes as the browser's window is resized or the phone turned, and an
// on-screen keyboard takes it in part, all of which come as kWebViewChanged.
void web_visible_area(int* rect);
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
                       int pixels_per_inch, int extent_width, int extent_height,
                       const char* background, const char* font);
// Where the user types, if anywhere in the window: the top and bottom of
// the text box with the focus, from the window's top; else 0 and 0.
void web_typing_extent(int window, int* extent);
void web_show_window(int window);
void web_hide_window(int window);

// The kinds of control web_create_control makes.
enum WebControlKind { kWebLabel = 0, kWebLink = 1, kWebButton = 2, kWebTextBox = 3 };
int web_create_control(int window, int kind);
void web_update_control(int control, const char* text, int left, int top, int width, int height,
                        const char* font, int decoration, const char* colour,
                        const char* background);
void web_set_vertical_scroll_bar(int control, int always);
void web_set_word_wrap(int control, int wrap);
void web_set_link_address(int control, const char* address);
void web_set_accessible_name(int control, const char* name);
void web_measure_text(const char* text, const char* font, int* size);
void web_focus(int element);
void web_remove(int element);
// The text box's text in UTF-8, allocated with malloc for the caller to
// free, and its length in bytes: the text may hold NUL characters.
char* web_text_of(int control, int* length);
void web_set_text(int control, const char* text, int length);

// Waits for the user's next input and returns it: the element's number times
// four plus its WebInputKind. A change of the visible area is the page's own
// input: element 0.
enum WebInputKind { kWebClick = 0, kWebCloseBox = 1, kWebViewChanged = 2 };
// Asynchronous: the program waits in it while the browser runs.
__attribute__((import_module("env"), import_name("__asyncjs__web_next_input"))) int
web_next_input();

// The message box: a modal dialog, placed by web_place_box once its size
// (web_box_size) is known. web_wait_box returns 0 when the user has dismissed it, 1 when the
// visible area changed and the box should be placed again.
void web_open_box(const char* caption, const char* text, int wrap_width);
void web_box_size(int* size);
void web_place_box(int left, int top);
__attribute__((import_module("env"), import_name("__asyncjs__web_wait_box"))) int web_wait_box();

// Opens the address in a new browsing context that cannot reach this page.
int web_open_address(const char* address);
}
