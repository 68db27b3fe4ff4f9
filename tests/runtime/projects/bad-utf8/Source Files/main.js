// Saved in Latin-1 by mistake.
console.log("café");
