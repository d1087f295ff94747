// The install web page that the install library and the launcher open.
#pragma once

#define INSTALL_PAGE_URL "http://www.zentrik.example/ulmexinstall/step1.html"
