// Test support: the files and folders a test makes under the build tree
// (fresh, named by process and number so that parallel runs never share
// one) and reads back whole.
#pragma once

#include <string>

// A fresh path under the build tree's scratch folder, starting with `what`;
// nothing is made there.
std::string scratch_path(const char* what);
std::string temp_dir(const std::string& name);  // fresh folder under the build tree
// The whole file as it is on disk; empty when it cannot be read.
std::string read_file(const std::string& path);
// Whether anything is at the path (a link counts by what it points to).
bool exists(const std::string& path);
void write_file(const std::string& path, const std::string& text);
void copy_file(const std::string& from, const std::string& to);
