console.log("never run");
