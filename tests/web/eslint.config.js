// The checker of the page's JavaScript (the tests' web.lint): ESLint's
// recommended rules, each file with the globals of where it runs. The page's
// half of the backend runs inside the program's script, among emscripten's
// runtime; the service worker is checked as built, with its list of files.
const js = require("@eslint/js");
const globals = require("globals");

const runtime = {
  mergeInto: "readonly", LibraryManager: "readonly", Module: "writable", Asyncify: "readonly",
  HEAP32: "readonly", HEAPU8: "readonly", UTF8ToString: "readonly", stringToUTF8: "readonly",
  lengthBytesUTF8: "readonly", _malloc: "readonly", wasmBinaryFile: "readonly",
};

module.exports = [
  js.configs.recommended,
  {
    files: ["**/WebDom.js"],
    languageOptions: {sourceType: "script", globals: {...globals.browser, ...runtime}},
  },
  {
    files: ["**/start.js"],
    languageOptions: {sourceType: "script", globals: globals.browser},
  },
  {
    files: ["**/sw.js"],
    languageOptions: {sourceType: "script", globals: globals.serviceworker},
  },
];
