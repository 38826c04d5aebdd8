// The JavaScript half of the web backend, linked into the program's script
// as an emscripten library: each function here is one that WebDom.h
// declares, and the program calls. The three that wait (web_hand_back,
// web_next_input, web_wait_box) return through Asyncify: the program waits
// in them while the browser runs. An entry whose name starts with $ is
// linked as a variable of the script, named without the $, where a function
// that lists it in its __deps uses it.
/* global webControlKinds */
mergeInto(LibraryManager.library, {
  web_start: function(click, close_box, view_changed) {
    if (Module.web) return;
    var web = {elements: [null], queue: [], wake: null, box: null, boxWaiter: null, icon: ""};
    web.input = {click: click, closeBox: close_box, viewChanged: view_changed};
    Module.web = web;
    // Input is only queued here, an element, a kind and what it carries;
    // the program takes it from the queue when it is ready for it, as a
    // desktop program takes its messages.
    web.push = function(element, kind, data) {
      web.queue.push([element, kind, data || 0]);
      if (web.wake) {
        var wake = web.wake;
        web.wake = null;
        wake();
      }
    };
    web.add = function(element) {
      web.elements.push(element);
      return web.elements.length - 1;
    };
    // What the person sees of the page is its visual viewport: smaller than
    // the page where the page is zoomed into, or where an on-screen keyboard
    // covers part of it (on iOS, and on Android where the browser keeps the
    // page's size). It changes with the browser's window too, and with a
    // phone turned. Every change comes as one input however many events the
    // browser sends before the program takes it; an open message box hears of
    // it at once.
    web.viewChanged = function() {
      if (web.boxWaiter) web.boxWaiter();
      if (!web.queue.some(function(input) { return input[1] == web.input.viewChanged; }))
        web.push(0, web.input.viewChanged);
    };
    addEventListener("resize", web.viewChanged);
    if (window.visualViewport) {
      visualViewport.addEventListener("resize", web.viewChanged);
      visualViewport.addEventListener("scroll", web.viewChanged);
    }
    // The windows stand on the page's one main landmark. The page's own
    // notice that the program has not started, there where the page's start
    // script did not run to put its own in its place, goes: it has.
    web.screen = document.querySelector("main");
    var notice = document.querySelector(".web-page-notice");
    if (notice) notice.remove();
    web.measure = document.createElement("span");
    web.measure.className = "web-measure";
    web.measure.setAttribute("aria-hidden", "true");
    document.body.appendChild(web.measure);
    // Tab and Shift+Tab go round the controls of a window or a box, in the
    // order its chain gives, and never on to the browser: the page is the
    // whole screen of this program.
    web.keepTabIn = function(scope) {
      scope.webChain = [];
      scope.addEventListener(
          "keydown", function(event) {
            // WebKitGTK reports Shift+Tab with the key "Unidentified": the
            // physical key and its code still say Tab.
            var tab = event.key == "Tab" || event.code == "Tab" || event.keyCode == 9;
            if (!tab || event.altKey || event.ctrlKey || event.metaKey) return;
            event.preventDefault();
            var chain = scope.webChain.filter(function(element) { return !element.disabled; });
            if (!chain.length) return;
            var at = chain.indexOf(document.activeElement);
            var step = event.shiftKey ? chain.length - 1 : 1;
            chain[at < 0 ? 0 : (at + step) % chain.length].focus();
          });
    };
    // iOS zooms into a text field whose text is smaller than 16 px when it
    // gets the focus, and leaves the page zoomed after. On a touch screen such
    // a text box is laid out at 16 px, and at its size and border as much
    // larger, and drawn scaled down to its place: it looks as it would, and
    // nothing zooms.
    web.keepReadable = function(element, width, height) {
      var style = element.style;
      var size = parseFloat(style.fontSize);
      var scale = matchMedia("(pointer: coarse)").matches && size < 16 ? size / 16 : 1;
      style.transform = scale == 1 ? "" : "scale(" + scale + ")";
      style.transformOrigin = "0 0";
      if (scale == 1) {
        style.borderWidth = style.padding = "";
        return;
      }
      style.fontSize = "16px";
      style.width = width / scale + "px";
      style.height = height / scale + "px";
      style.borderWidth = 1 / scale + "px";
      style.padding = 1 / scale + "px " + 2 / scale + "px";
    };
    // The close box of a window's or a box's title bar: a button that Tab
    // passes by, named for screen readers.
    web.closeBox = function() {
      var close = document.createElement("button");
      close.type = "button";
      close.className = "web-close web-target";
      close.tabIndex = -1;
      close.title = "\u5173\u95ed";
      close.setAttribute("aria-label", close.title);
      return close;
    };
  },

  // The module's address as the page's start script fetched it; where no
  // start script ran, as the runtime found it. Emscripten 3.1.69 leaves its
  // own wasmBinaryFile unset where the page instantiates the module itself.
  web_script_address: function() {
    var module = Module.moduleAddress || (typeof wasmBinaryFile == "string" ? wasmBinaryFile : "");
    var address = new URL(module, location.href).pathname;
    var size = lengthBytesUTF8(address) + 1;
    var text = _malloc(size);
    stringToUTF8(address, text, size);
    return text;
  },

  web_report_start_failure: function() {
    if (Module.onStartFailure) Module.onStartFailure();
  },

  // The visual viewport where the browser has one, else the layout viewport,
  // which is all there is to see then.
  web_visible_area: function(rect) {
    var root = document.documentElement;
    var view = window.visualViewport;
    var area = view ? [view.pageLeft, view.pageTop, view.width, view.height]
                    : [scrollX, scrollY, root.clientWidth, root.clientHeight];
    // Its edges inward to whole pixels, so that what is placed in it is wholly
    // in view.
    var left = Math.ceil(area[0]);
    var top = Math.ceil(area[1]);
    HEAP32[rect >> 2] = left;
    HEAP32[(rect >> 2) + 1] = top;
    HEAP32[(rect >> 2) + 2] = Math.floor(area[0] + area[2]) - left;
    HEAP32[(rect >> 2) + 3] = Math.floor(area[1] + area[3]) - top;
  },

  web_layout_area: function(rect) {
    var root = document.documentElement;
    HEAP32[rect >> 2] = Math.round(scrollX);
    HEAP32[(rect >> 2) + 1] = Math.round(scrollY);
    HEAP32[(rect >> 2) + 2] = root.clientWidth;
    HEAP32[(rect >> 2) + 3] = root.clientHeight;
  },

  web_zoom: function() {
    return window.visualViewport ? visualViewport.scale : 1;
  },

  web_touch_screen: function() {
    return matchMedia("(pointer: coarse)").matches ? 1 : 0;
  },

  web_set_icon: function(data, size) {
    var web = Module.web;
    var blob = new Blob([HEAPU8.slice(data, data + size)], {
      type:
        "image/x-icon"
    });
    web.icon = URL.createObjectURL(blob);
    var link = document.querySelector("link[rel=icon]");
    if (!link) {
      link = document.createElement("link");
      link.rel = "icon";
      document.head.appendChild(link);
    }
    link.href = web.icon;
  },

  web_set_page_title: function(title) {
    document.title = UTF8ToString(title);
  },

  web_create_window: function() {
    var web = Module.web;
    var frame = document.createElement("div");
    frame.className = "web-window";
    frame.setAttribute("role", "region");
    frame.hidden = true;
    var bar = document.createElement("div");
    bar.className = "web-title";
    var icon = document.createElement("img");
    icon.className = "web-icon";
    icon.alt = "";
    if (web.icon) icon.src = web.icon;
    // The main window's caption is the page's heading.
    var caption = document.createElement(web.screen.querySelector("h1") ? "span" : "h1");
    caption.className = "web-caption";
    var close = web.closeBox();
    var client = document.createElement("div");
    client.className = "web-client";
    var extent = document.createElement("div");
    extent.className = "web-extent";
    bar.append(icon, caption, close);
    client.appendChild(extent);
    frame.append(bar, client);
    frame.webClient = client;
    frame.webCaption = caption;
    frame.webExtent = extent;
    web.screen.appendChild(frame);
    web.keepTabIn(frame);
    var id = web.add(frame);
    close.addEventListener(
        "click", function() { web.push(id, web.input.closeBox); });
    return id;
  },

  web_update_window: function(window, caption, left, top, width, height, pixels_per_inch,
                              text_pixels_per_inch, extent_width, extent_height, background,
                              font) {
    var frame = Module.web.elements[window];
    var text = UTF8ToString(caption);
    frame.webCaption.textContent = text;
    frame.setAttribute("aria-label", text);
    frame.style.left = left + "px";
    frame.style.top = top + "px";
    frame.style.width = width + "px";
    frame.style.height = height + "px";
    frame.style.setProperty("--scale", pixels_per_inch / 96);
    frame.style.setProperty("--text-scale", text_pixels_per_inch / 96);
    frame.webClient.style.background = UTF8ToString(background);
    frame.webClient.style.font = UTF8ToString(font);
    frame.webExtent.style.width = extent_width + "px";
    frame.webExtent.style.height = extent_height + "px";
  },

  web_typing_extent: function(window, extent) {
    var frame = Module.web.elements[window];
    var focus = document.activeElement;
    var top = 0;
    var bottom = 0;
    if (focus && focus.webKind && focus.webKind.typing && frame.contains(focus)) {
      var inner = focus.getBoundingClientRect();
      var outer = frame.getBoundingClientRect();
      top = Math.floor(inner.top - outer.top);
      bottom = Math.ceil(inner.bottom - outer.top);
    }
    HEAP32[extent >> 2] = top;
    HEAP32[(extent >> 2) + 1] = bottom;
  },

  web_set_tab_chain: function(window, elements, count) {
    var web = Module.web;
    var chain = [];
    for (var i = 0; i < count; i++) chain.push(web.elements[HEAP32[(elements >> 2) + i]]);
    web.elements[window].webChain = chain;
  },

  web_show_window: function(window) {
    var frame = Module.web.elements[window];
    frame.hidden = false;
    if (Module.onWindowShown) Module.onWindowShown();
  },

  web_hide_window: function(window) {
    Module.web.elements[window].hidden = true;
  },

  // A window made before a pause is laid out once, at its end, while still out
  // of sight, so that showing it after the pause only paints it. Laid out while
  // it was being built, it would be laid out again at every text measurement.
  web_lay_out_hidden: function() {
    Module.web.screen.querySelectorAll(".web-window[hidden]").forEach(function(frame) {
      frame.classList.add("web-laid-out");
      frame.offsetWidth;
    });
  },

  // The kinds of control the page makes, by the names their peers give: the
  // element that shows one; whether it shows the control's caption (a text
  // node of its own); the input the program hears of from it, by the event
  // that it comes as, each as [kind of input, what it carries] or null for
  // none; whether it answers to a touch target larger than itself; whether
  // the person types in it, its text then being the element's value; and
  // the states of its own that its peer sets by name (web_set_state), each
  // given the values as strings. make() finishes an element that has its
  // number. Nothing else on the page tells the kinds apart.
  $webControlKinds: {
    "label": {tag: "span", className: "web-label", caption: true},
    // A link is its program handler, which opens what it opens when the
    // person clicks it: it has no address of its own for the browser to go
    // to. As on the desktop, Tab passes it by.
    "link": {
      tag: "a", className: "web-label web-link", caption: true, touchTarget: true,
      inputs: {click: function(web) { return [web.input.click, 0]; }},
      make: function(element) {
        element.setAttribute("role", "link");
        element.tabIndex = -1;
      },
    },
    "button": {
      tag: "button", className: "web-button", caption: true,
      inputs: {click: function(web) { return [web.input.click, 0]; }},
      make: function(element) { element.type = "button"; },
    },
    "text box": {
      tag: "textarea", className: "web-memo", typing: true,
      make: function(element) { element.spellcheck = false; },
      states: {
        verticalScrollBar: function(element, values) {
          element.style.overflowY = values[0] == "always" ? "scroll" : "hidden";
        },
        wordWrap: function(element, values) {
          var wrap = values[0] == "on";
          element.wrap = wrap ? "soft" : "off";
          element.style.overflowX = wrap ? "hidden" : "auto";
        },
      },
    },
  },

  web_create_control__deps: ["$webControlKinds"],
  web_create_control: function(window, kind_name) {
    var web = Module.web;
    var name = UTF8ToString(kind_name);
    var kind = webControlKinds[name];
    if (!kind) throw new Error("The page makes no control of the kind " + JSON.stringify(name));
    var element = document.createElement(kind.tag);
    element.className = "web-control " + kind.className + (kind.touchTarget ? " web-target" : "");
    element.webKind = kind;
    // The caption a control shows is a node of its own: an update changes
    // it, and nothing else the element holds.
    if (kind.caption) element.webText = element.appendChild(document.createTextNode(""));
    var id = web.add(element);
    Object.keys(kind.inputs || {}).forEach(function(type) {
      element.addEventListener(type, function(event) {
        var input = kind.inputs[type](web, event, element);
        if (input) web.push(id, input[0], input[1]);
      });
    });
    if (kind.make) kind.make(element, id);
    web.elements[window].webClient.appendChild(element);
    return id;
  },

  web_update_control: function(control, text, left, top, width, height, font, decoration,
                               colour, background) {
    var element = Module.web.elements[control];
    if (element.webText) element.webText.data = UTF8ToString(text);
    var style = element.style;
    style.left = left + "px";
    style.top = top + "px";
    style.width = width + "px";
    style.height = height + "px";
    style.font = UTF8ToString(font);
    if (element.webKind.typing) Module.web.keepReadable(element, width, height);
    style.textDecoration =
        ["none", "underline", "line-through", "underline line-through"][decoration];
    style.color = UTF8ToString(colour);
    style.background = UTF8ToString(background);
  },

  web_set_state: function(control, state_name, values, count) {
    var element = Module.web.elements[control];
    var name = UTF8ToString(state_name);
    var states = element.webKind.states || {};
    if (!Object.prototype.hasOwnProperty.call(states, name))
      throw new Error("The page's " + element.tagName.toLowerCase() + " has no state " +
                      JSON.stringify(name));
    var texts = [];
    for (var i = 0; i < count; i++) texts.push(UTF8ToString(HEAP32[(values >> 2) + i]));
    states[name](element, texts);
  },

  web_set_accessible_name: function(control, name) {
    Module.web.elements[control].setAttribute("aria-label", UTF8ToString(name));
  },

  web_measure_text: function(text, font, size) {
    var measure = Module.web.measure;
    measure.style.font = UTF8ToString(font);
    measure.textContent = UTF8ToString(text);
    var box = measure.getBoundingClientRect();
    HEAP32[size >> 2] = Math.ceil(box.width);
    HEAP32[(size >> 2) + 1] = Math.ceil(box.height);
  },

  // The size the browser gives the text against the size asked for. Chromium
  // and WebKit show a minimum font size in the computed size; Firefox draws
  // the text at its minimum but computes it as asked, which the text's width
  // against that of the same text ten times as large shows.
  web_text_zoom: function(font) {
    var measure = Module.web.measure;
    measure.style.font = UTF8ToString(font);
    var asked = parseFloat(measure.style.fontSize);
    if (!(asked > 0)) return 1;
    var computed = parseFloat(getComputedStyle(measure).fontSize) / asked;
    measure.textContent = "\u8ba1\u7b97\u9762\u79ef 0123456789 Velkaro";
    var width = measure.getBoundingClientRect().width;
    measure.style.fontSize = asked * 10 + "px";
    var drawn = 10 * width / measure.getBoundingClientRect().width;
    return Math.max(computed, drawn) || 1;
  },

  // The page is laid out to be wholly in view: giving the focus never scrolls
  // it.
  web_focus: function(element) {
    Module.web.elements[element].focus({preventScroll: true});
  },

  web_remove: function(element) {
    var web = Module.web;
    var node = web.elements[element];
    if (!node) return;
    node.remove();
    web.elements[element] = null;
  },

  // The browser's own encoder and decoder: a loop in JavaScript took 40 ms for
  // 1 MB. A UTF-16 unit never takes more than 3 bytes in UTF-8; one byte more
  // keeps an empty text's allocation from being none.
  web_text_of: function(control, length) {
    var text = Module.web.elements[control].value;
    var room = text.length * 3 + 1;
    var copy = _malloc(room);
    var encoder = new TextEncoder();
    var written;
    if (encoder.encodeInto) {
      written = encoder.encodeInto(text, HEAPU8.subarray(copy, copy + room)).written;
    } else {
      // Safari before 14.1, Chrome before 74.
      var bytes = encoder.encode(text);
      HEAPU8.set(bytes, copy);
      written = bytes.length;
    }
    HEAP32[length >> 2] = written;
    return copy;
  },

  web_set_text: function(control, text, length) {
    Module.web.elements[control].value =
        new TextDecoder().decode(HEAPU8.subarray(text, text + length));
  },

  // A message to itself, which comes back after what the browser has queued:
  // a timer (emscripten_sleep) would wait 4 ms or more once nested.
  web_hand_back: function() {
    return Asyncify.handleAsync(async function() {
      await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() { resolve(); };
        channel.port2.postMessage(null);
      });
    });
  },

  web_next_input: function(kind, data) {
    return Asyncify.handleAsync(async function() {
      var web = Module.web;
      if (!web.queue.length) await new Promise(function(resolve) { web.wake = resolve; });
      var input = web.queue.shift();
      HEAP32[kind >> 2] = input[1];
      HEAP32[data >> 2] = input[2];
      return input[0];
    });
  },

  // The box is modal without showModal(): a modal dialog makes the rest of the
  // page inert, and Chromium then lays the text box out again, which took
  // 0.1 s with 1 MB of text in it and 0.6 to 0.9 s with 8 MB, on opening and
  // again on closing. So the box is shown as an ordinary dialog over a cover
  // that takes every click and tap meant for the windows, and the windows are
  // hidden from screen readers, their controls made inert. A text box is only
  // taken out of the tab order and kept under the cover: making it inert costs
  // what showModal() costs. Safari has the dialog's methods only since 15.4:
  // before, the box opens and closes by its open attribute.
  web_open_box: function(caption, text, wrap_width, scale) {
    var web = Module.web;
    var box = document.createElement("dialog");
    box.className = "web-box";
    box.style.setProperty("--scale", scale);
    box.setAttribute("role", "alertdialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-labelledby", "web-box-caption");
    box.setAttribute("aria-describedby", "web-box-text");
    var bar = document.createElement("div");
    bar.className = "web-title";
    var title = document.createElement("span");
    title.className = "web-caption";
    title.id = "web-box-caption";
    title.textContent = UTF8ToString(caption);
    var close = web.closeBox();
    bar.append(title, close);
    var message = document.createElement("div");
    message.className = "web-box-text";
    message.id = "web-box-text";
    message.style.maxWidth = wrap_width + "px";
    message.textContent = UTF8ToString(text);
    var buttons = document.createElement("div");
    buttons.className = "web-box-buttons";
    var ok = document.createElement("button");
    ok.type = "button";
    ok.className = "web-button web-box-ok web-target";
    ok.textContent = "OK";
    buttons.appendChild(ok);
    box.append(bar, message, buttons);
    var cover = document.createElement("div");
    cover.className = "web-cover";
    // A press on the cover leaves the focus where it is, on OK.
    cover.addEventListener(
        "mousedown", function(event) { event.preventDefault(); });
    var windows = web.screen.querySelectorAll(".web-window");
    var controls = Array.from(web.screen.querySelectorAll(".web-window .web-control"));
    var typed = controls.filter(function(control) { return control.webKind.typing; });
    var held = Array.from(web.screen.querySelectorAll(".web-window .web-title"))
                   .concat(controls.filter(function(control) { return !control.webKind.typing; }));
    function hold(on) {
      function mark(elements, name, value) {
        elements.forEach(function(element) {
          if (on)
            element.setAttribute(name, value);
          else
            element.removeAttribute(name);
        });
      }
      mark(windows, "aria-hidden", "true");
      mark(held, "inert", "");
      mark(typed, "tabindex", "-1");
    }
    // Where the browser has no dialog methods, the box closes by its
    // attribute and gives the focus back to where it was, as close() does.
    var before = document.activeElement;
    function dismiss() {
      hold(false);
      cover.remove();
      if (box.close) {
        box.close();
        return;
      }
      box.removeAttribute("open");
      if (before && before.focus && box.contains(document.activeElement))
        before.focus({preventScroll: true});
      box.dispatchEvent(new Event("close"));
    }
    ok.addEventListener("click", dismiss);
    close.addEventListener("click", dismiss);
    // As a desktop message box does, the box keeps the focus on its button: a
    // press on its face or its text takes the focus away, and the release gives
    // it back. Giving it back at once, on the press, would stop the user
    // selecting the text.
    function refocus() { ok.focus({preventScroll: true}); }
    box.addEventListener("mouseup", refocus);
    cover.addEventListener("mouseup", refocus);
    box.addEventListener(
        "keydown", function(event) {
          if (event.key != "Escape") return;
          event.preventDefault();
          dismiss();
        });
    hold(true);
    web.screen.append(cover, box);
    web.keepTabIn(box);
    box.webChain = [ok];
    web.box = box;
    if (box.show)
      box.show();
    else
      box.setAttribute("open", "");
    ok.focus({preventScroll: true});
  },

  // Measured at the page's top left, where nothing narrows it.
  web_box_size: function(size) {
    var box = Module.web.box;
    box.style.left = "0px";
    box.style.top = "0px";
    HEAP32[size >> 2] = box.offsetWidth;
    HEAP32[(size >> 2) + 1] = box.offsetHeight;
  },

  web_place_box: function(left, top) {
    var box = Module.web.box;
    box.style.left = left + "px";
    box.style.top = top + "px";
  },

  web_wait_box: function() {
    return Asyncify.handleAsync(async function() {
      var web = Module.web;
      var box = web.box;
      var result = 0;
      if (box.hasAttribute("open")) {
        result = await new Promise(function(resolve) {
          function closed() { done(0); }
          function resized() { done(1); }
          function done(value) {
            box.removeEventListener("close", closed);
            web.boxWaiter = null;
            resolve(value);
          }
          box.addEventListener("close", closed);
          web.boxWaiter = resized;
        });
      }
      if (result == 0) {
        box.remove();
        web.box = null;
      }
      return result;
    });
  },

  web_open_address: function(address) {
    // With noopener the browser tells nothing back, not even whether a pop-up
    // blocker stopped it: the address has been handed on either way.
    window.open(UTF8ToString(address), "_blank", "noopener");
    return 1;
  },
});
