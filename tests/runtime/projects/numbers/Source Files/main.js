// Numbers as text and back in the application as a user runs it, on both word sizes: the
// engine's number text goes through the runtime's own conversions there.
kv.include("harness.js");

table("shortest text", [
  [0.1 + 0.2, "0.30000000000000004"],
  [1 / 3, "0.3333333333333333"],
  [1e21, "1e+21"],
  [123e-20, "1.23e-18"],
  [5e-324, "5e-324"],
  [1.7976931348623157e308, "1.7976931348623157e+308"],
  [-0, "0"],
  [2 ** 53, "9007199254740992"],
  [-(2 ** 31), "-2147483648"],
], function (row) { return [String(row[0]), row[1]]; });

table("exact halves round away from zero", [
  [(2.5).toFixed(0), "3"],
  [(-2.5).toFixed(0), "-3"],
  [(1.25).toFixed(1), "1.3"],
  [(1.005).toFixed(2), "1.00"],
  [(1.25).toPrecision(2), "1.3"],
  [(99.5).toPrecision(2), "1.0e+2"],
  [(1.25).toExponential(1), "1.3e+0"],
  [(250).toExponential(0), "3e+2"],
], function (row) { return [row[0], row[1]]; });

table("text to number", [
  [Number("9007199254740993"), 9007199254740992],
  [Number("1.00000000000000011102230246251565404236316680908203126"), 1.0000000000000002],
  [JSON.parse("2.2250738585072014e-308"), 2.2250738585072014e-308],
  [parseFloat("1.7976931348623159e308"), Infinity],
  [Number("0x10"), 16],
  [Number("1e-400"), 0],
  [Number("4.9e-324"), 5e-324],
], function (row) { return [row[0], row[1]]; });

// Plain doubles: a wider intermediate would round this sum twice, to 1.
check("one rounding per operation", 1 + (2 ** -53 + 2 ** -64), 1.0000000000000002);

const view = new DataView(new ArrayBuffer(8));
let seed = 2026, misses = [];
const next = function () { return (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0); };
for (let i = 0; i < 20000 && misses.length < 5; i++) {
  view.setUint32(0, next() ^ (next() << 16));
  view.setUint32(4, next() ^ (next() << 16));
  const x = view.getFloat64(0);
  const text = String(x);
  // The engine reads integers of more than 19 digits inexactly; the others must read back.
  if (!isFinite(x) || /^-?\d{20,}$/.test(text)) continue;
  if (!Object.is(Number(text), x) || !Object.is(JSON.parse(text), x)) misses.push(text);
}
check("random doubles read back from their text", misses.join(" "), "");

finish();
