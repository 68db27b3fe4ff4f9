var cycleLog = cycleLog || [];
cycleLog.push("a");
kv.include("cycle-b.js");
