// An uncaught error ends the application with its place in the file.
console.log("before");

undefinedFunction();
console.log("not reached");
