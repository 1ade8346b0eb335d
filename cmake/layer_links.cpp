// The source of the layers' link checks (src/CMakeLists.txt): they link libraries, not code.
