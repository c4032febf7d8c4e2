#pragma once
// Reading the desktop's font configuration is the largest single step of the
// start: the toolkit does it on the interface thread when the first widget
// measures text. Begun on a worker as the program starts, it runs while the
// application object, the memory and the style are set up; the toolkit then
// finds it done and only lists the fonts.

#include <future>

std::future<void> warmUpFontConfiguration();
