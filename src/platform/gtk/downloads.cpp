/*
 * Saves the downloads of a WebKit context to disk and reports how each one ended. The context owns
 * the reporter, and each download owns a record that points to it, so both live as long as the
 * signals that use them. The destination handler fills in the path, the failure handler the error,
 * and the finish handler turns the two into one report.
 */
#include "platform/gtk/downloads.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/download_name.h"

namespace quillett::platform::gtk {

namespace {

// What one download carries from its start to its end.
struct Tracked {
  // Borrowed from the context, which frees the reporter when it goes; deleting it here would break
  // the other downloads.
  const DownloadReporter* report;
  DownloadEnd end;
};

std::filesystem::path configured_downloads_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* tracked = static_cast<Tracked*>(data);
  std::filesystem::path folder = downloads_folder(configured_downloads_folder(), g_get_home_dir());
  if (folder.empty()) {
    tracked->end.error = "no Downloads folder could be made";
    // The error is set before the cancel, because the cancel leads to on_failed, which keeps a
    // text that is already there.
    webkit_download_cancel(download);
    return TRUE;
  }
  auto exists = [](const std::filesystem::path& path) {
    std::error_code error;
    // A dangling link still takes the name.
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
  };
  std::filesystem::path target = unique_download_path(folder, suggested ? suggested : "", exists);
  tracked->end.path = target;
  gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  if (!uri) {
    tracked->end.error = "the file name cannot be written";
    webkit_download_cancel(download);
    return TRUE;
  }
  // The name was free when it was checked, but another program may take it before the write. With
  // overwriting off, that file is kept and the download fails instead.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  auto* tracked = static_cast<Tracked*>(data);
  // A cancel of our own already says why.
  if (tracked->end.error.empty()) tracked->end.error = error ? error->message : "unknown error";
}

// Comes after "failed" too, so the end is reported here once.
void on_finished(WebKitDownload*, gpointer data) {
  auto* tracked = static_cast<Tracked*>(data);
  tracked->end.saved = tracked->end.error.empty();
  (*tracked->report)(tracked->end);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  // Freed with the download through the data slot below, so no handler deletes it.
  auto* tracked = new Tracked{static_cast<const DownloadReporter*>(data), {}};
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* url = request ? webkit_uri_request_get_uri(request) : nullptr;
  tracked->end.url = url ? url : "";
  g_object_set_data_full(G_OBJECT(download), "quillett-download", tracked,
                         [](gpointer data) { delete static_cast<Tracked*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), tracked);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), tracked);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), tracked);
}

}  // namespace

void handle_downloads(WebKitWebContext* context, DownloadReporter report) {
  auto* owned = new DownloadReporter(std::move(report));
  g_object_set_data_full(G_OBJECT(context), "quillett-download-reporter", owned,
                         [](gpointer data) { delete static_cast<DownloadReporter*>(data); });
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), owned);
}

}  // namespace quillett::platform::gtk
