// The splash screen: a borderless top-most window showing a picture while the main window builds
// its bars. The picture is the application folder's "program/Splash.bmp" unless one was loaded
// before; without a picture nothing is shown. Message boxes close it before they show.
#pragma once

#include <string>

class QWidget;

// Replaces the picture by the file's; a file that cannot be read leaves the old one (false).
bool LoadSplashPicture(const std::string& path);
// Shows the splash over the owner: centred on it when the picture was loaded beforehand, else on
// the screen. A second call replaces the first window.
void ShowSplash(QWidget* owner);
// Closes the splash when it is up and releases the picture.
void CloseSplash();
bool SplashShown();
