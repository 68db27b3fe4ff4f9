cycleLog.push("b");
kv.include("cycle-a.js");
