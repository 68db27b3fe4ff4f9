var unicodeSource = "été";
