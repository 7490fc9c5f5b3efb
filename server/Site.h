// SPDX-License-Identifier: Zlib
// Site.h: the web build's files, beside the API on the same origin.
#pragma once

#include <httplib.h>

#include <string>

// Answers GET and HEAD under / from folder: X.br or X.gz when the request
// accepts that coding and the file exists beside X, else X. A path that
// would leave the folder, or names no regular file, is 404.
void ServeSiteFile(const std::string& folder, const httplib::Request& req, httplib::Response& res);

// The codings the request's Accept-Encoding allows ("br", "gzip"), in the
// order they are preferred by the server.
bool AcceptsCoding(const std::string& acceptEncoding, const std::string& coding);
