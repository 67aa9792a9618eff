// The calculator module's JavaScript API over its plain exports (joined to
// the module as its --post-js, so inside the module factory's scope):
//   calcLayout()        the layout table, an array of plain objects;
//   calcWindow()        the window's caption and size;
//   new Calculator(host)
//                       a calculator whose window is `host` (FormHost):
//                       init(), calculate(), modeClicked(),
//                       fieldEntered(id), mode(), and delete(), which
//                       frees it.
// The module's imports reach a calculator's host through dravelinHosts by
// the number the calculator was made with.

var dravelinHosts = new Map();
var dravelinNextHost = 1;

// The text of `length` UTF-16 code units at `pointer` in the module's
// memory.
function dravelinUtf16(pointer, length) {
  var text = "";
  for (var i = 0; i < length; ++i) {
    text += String.fromCharCode(HEAPU16[(pointer >> 1) + i]);
  }
  return text;
}

Module["calcLayout"] = function () {
  return JSON.parse(UTF8ToString(_dravelin_calc_layout()));
};

Module["calcWindow"] = function () {
  return JSON.parse(UTF8ToString(_dravelin_calc_window()));
};

function DravelinCalculator(host) {
  this.host = dravelinNextHost++;
  dravelinHosts.set(this.host, host);
  this.pointer = _dravelin_calc_new(this.host);
}

DravelinCalculator.prototype["init"] = function () {
  return _dravelin_calc_init(this.pointer) !== 0;
};
DravelinCalculator.prototype["calculate"] = function () {
  _dravelin_calc_calculate(this.pointer);
};
DravelinCalculator.prototype["modeClicked"] = function () {
  _dravelin_calc_mode_clicked(this.pointer);
};
DravelinCalculator.prototype["fieldEntered"] = function (id) {
  _dravelin_calc_field_entered(this.pointer, id);
};
DravelinCalculator.prototype["mode"] = function () {
  return _dravelin_calc_mode(this.pointer);
};
DravelinCalculator.prototype["delete"] = function () {
  _dravelin_calc_delete(this.pointer);
  dravelinHosts.delete(this.host);
  this.pointer = 0;
};

Module["Calculator"] = DravelinCalculator;
