/*
 * Reports a startup failure on standard error first, so the message is out even if GTK cannot
 * start. The dialog runs its own loop, so the call blocks until the user answers and needs no
 * running main loop.
 */
#include "platform/gtk/data_folder_alert.h"

#include <cstdio>

#include <gtk/gtk.h>

namespace quillett::platform::gtk {

void alert_unwritable_data_folder(const std::string& display_name,
                                  const std::filesystem::path& folder, const std::string& reason) {
  std::fprintf(stderr, "%s cannot create its lock file in %s: %s\n", display_name.c_str(),
               folder.c_str(), reason.c_str());
  // Returns false without a display, where gtk_init() would end the process.
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_NONE, "%s", "数据文件夹无法写入");
  const std::string title = display_name + " 无法启动";
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "%s\n\n原因：%s\n\n请确认这个文件夹可以写入、磁盘还有空间，然后再打开。", folder.c_str(),
      reason.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "退出", GTK_RESPONSE_CLOSE);
  gtk_dialog_run(GTK_DIALOG(dialog));
  // The pending events are handled afterwards so that the closed dialog really leaves the screen.
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace quillett::platform::gtk
