// A syntax error in an included file names that file and line.
console.log("start");
kv.include("helper.js");
