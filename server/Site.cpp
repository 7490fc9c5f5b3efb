// SPDX-License-Identifier: Zlib
// Site.cpp
#include "server/Site.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Turns a request path into a file below the folder and answers with its bytes, or with 404 when
// the path is refused or names no regular file. ServeSiteFile checks the path first, then tries
// the br and gzip copies in that order as AcceptsCoding allows, and falls back to the file itself.
// The content type comes from the ending of the requested path, not of the coded copy; unknown
// endings go out as plain bytes.
const char* ContentType(const std::string& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},         {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},         {".png", "image/png"},
        {".svg", "image/svg+xml"},             {".ico", "image/x-icon"},
        {".data", "application/octet-stream"}, {".txt", "text/plain; charset=utf-8"},
        {".ogg", "audio/ogg"},                 {".wav", "audio/wav"},
        {".ttf", "font/ttf"},                  {".webmanifest", "application/manifest+json"},
    };
    for (const auto& t : kTypes) {
        const std::string ext = t.first;
        if (path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0) return t.second;
    }
    return "application/octet-stream";
}

// stat follows symbolic links, so a link to a regular file counts. A folder does not.
bool RegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    // Blank input gives npos for a, and substr would throw on it.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

// A coding named in the header is settled by its own q, wherever a star stands; the star speaks
// for codings not named. "gzip;q=0, *" refuses gzip but allows br, and an empty header allows
// nothing.
bool AcceptsCoding(const std::string& header, const std::string& coding) {
    std::stringstream items(header);
    std::string item;
    bool star = false;
    while (std::getline(items, item, ',')) {
        std::string name = Trim(item.substr(0, item.find(';')));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        double q = 1;
        const std::size_t qAt = item.find("q=");
        if (qAt != std::string::npos) q = std::atof(item.c_str() + qAt + 2);
        if (name == coding) return q > 0;
        if (name == "*") star = q > 0;
    }
    return star;
}

void ServeSiteFile(const std::string& folder, const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path;
    // Every segment must be a plain name: no "..", no ".", no empty pieces
    // beyond a trailing slash, no backslash or NUL.
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        res.status = 404;
        return;
    }
    std::stringstream parts(path.substr(1));
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == ".." || part == "." || (!part.empty() && part[0] == '.')) {
            res.status = 404;
            return;
        }
    }
    if (path.back() == '/') path += "index.html";
    const std::string file = folder + path;
    if (!RegularFile(file)) {
        res.status = 404;
        return;
    }
    const std::string accept = req.get_header_value("Accept-Encoding");
    std::string body;
    for (const auto& coding : {std::make_pair("br", ".br"), std::make_pair("gzip", ".gz")}) {
        if (AcceptsCoding(accept, coding.first) && RegularFile(file + coding.second) &&
            ReadFile(file + coding.second, body)) {
            res.set_header("Content-Encoding", coding.first);
            break;
        }
        body.clear();
    }
    // The header doubles as the sign that a coded copy filled body; without it the plain file is
    // read.
    if (!res.has_header("Content-Encoding") && !ReadFile(file, body)) {
        res.status = 404;
        return;
    }
    // Set on plain answers too, so that a cache keeps answers to different Accept-Encoding headers
    // apart.
    res.set_header("Vary", "Accept-Encoding");
    res.set_header("X-Content-Type-Options", "nosniff");
    // Through a provider of known length: the library compresses a plain
    // body on its own when the client accepts it, which would code a coded
    // file twice.
    auto shared = std::make_shared<std::string>(std::move(body));
    res.status = 200;
    // The lambda's copy of shared keeps the bytes alive, since the library calls it after this
    // function has returned.
    res.set_content_provider(shared->size(), ContentType(path),
                             [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 sink.write(shared->data() + offset, length);
                                 return true;
                             });
}
