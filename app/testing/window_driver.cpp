// Test driver: the desktop program's own start-up and event loop, with a
// scripted translator or a local fake of the web service, acting through the
// real menu entries once the loop runs. Never installed.
//
//   tradutor_window_driver sair
//       chooses "Arquivo -> Sair"; the exit status is the program's.
//   tradutor_window_driver screenshot FOLDER IMAGE.png
//       answers the folder dialog with FOLDER, chooses "Arquivo -> Escolher
//       Pasta", saves a picture of the window once the batch has ended
//       (ImageMagick's import), then
//       chooses "Sair".
//   tradutor_window_driver traduzir FOLDER
//       answers the folder dialog with FOLDER, chooses "Arquivo -> Escolher
//       Pasta" (the scripted translator upper-cases ASCII letters), prints
//       the log's text on stdout, then chooses "Sair". On Windows this is the
//       whole road of a file under wine: dialog, names, disk, line ends.
//   tradutor_window_driver traduzir-servico FOLDER [MS [RELEASES [HOST]]]
//       the same with the real translation client, sent to a fake service
//       that runs in this process (testing/service/trusted_fake_service.h): over
//       HTTPS on Windows, its certificate trusted through Windows' store for
//       the run; with MS, the service answers each request MS milliseconds
//       after it came; with the folder RELEASES (or "-" for none), it holds
//       the answer to request N until a file named N is in that folder, so
//       that a test in another process knows which request is under way
//       when it acts. With HOST, the client reaches the service by that
//       name instead of its address; on Linux the names of
//       testing/service/slow_resolver.h make each file's name resolution slow or
//       never answered. After the log it prints the service's address and one
//       line per request it received: "request N: METHOD PATH, connection C".
//       Closed during the batch (the window system's close, "Sair"), it
//       prints no log, only the requests, and ends as the program does.
//   tradutor_window_driver traduzir-lento FOLDER MS
//       as traduzir, but each source takes MS milliseconds to open, as on a
//       network share whose server is slow: the driver prints "slow disk:
//       opening NAME" as each open begins, then waits. The batch starts a
//       second after the window, so that whoever watches it from outside
//       sees it answer before.
//
// FOLDER is UTF-8 (on Windows, the manifest makes the command line UTF-8).
// Should a step fail, the driver prints the error and exits with status 4;
// should the loop not end, it exits with status 3 after a minute.
#include <tcl.h>
#include <tk.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "app/program.h"
#include "app/tcl_call.h"
#include "app/tcl_command.h"
#include "app/tcl_text.h"
#include "google/google_client.h"
#include "testing/faulty_file_system.h"
#include "testing/scripted_translator.h"
#include "testing/service/trusted_fake_service.h"
#include "translation/paths.h"

namespace {

using tradutor::app::call;
using tradutor::app::text_of;

void eval_literal(Tcl_Interp* interp, const char* script) {
  if (Tcl_EvalEx(interp, script, -1, TCL_EVAL_GLOBAL) != TCL_OK) {
    throw tradutor::app::TclError(text_of(Tcl_GetObjResult(interp)));
  }
}

int integer(Tcl_Interp* interp, const tradutor::app::TclObj& obj) {
  int value = 0;
  if (Tcl_GetIntFromObj(interp, obj.get(), &value) != TCL_OK) {
    throw tradutor::app::TclError(text_of(Tcl_GetObjResult(interp)));
  }
  return value;
}

int winfo(Tcl_Interp* interp, const char* what, const char* window) {
  return integer(interp, call(interp, {"winfo", what, window}));
}

// Saves the window, menu bar included, as `image`. Without a window manager
// the menu bar sits right above "." and the window at the screen's origin.
void save_picture(Tcl_Interp* interp, const std::filesystem::path& image) {
  call(interp, {"update"});
  const int x = winfo(interp, "rootx", ".");
  const int bottom = winfo(interp, "rooty", ".") + winfo(interp, "height", ".");
  const std::string crop = std::to_string(winfo(interp, "width", ".")) + "x" +
                           std::to_string(bottom) + "+" + std::to_string(x) + "+0";
  call(interp, {"exec", "import", "-window", "root", "-crop", crop, "-strip",
                tradutor::app::path_obj(image)});
}

// Chooses "Escolher Pasta", whose batch runs on the window's worker, and
// runs `then` from the event loop once the batch has ended: once the entry
// is enabled again, which it stays until another batch. Nothing runs when
// the window is closed first.
void choose_folder_then(Tcl_Interp* interp, std::function<void()> then) {
  tradutor::app::define_command(interp, "::driver::when_done", [interp, then = std::move(then)] {
    if (Tk_MainWindow(interp) == nullptr) return;  // closed during the batch
    if (text_of(call(interp, {".menubar.menu_arquivo", "entrycget", 0, "-state"}).get()) !=
        "normal") {
      eval_literal(interp, "after 10 ::driver::when_done");
      return;
    }
    then();
  });
  call(interp, {".menubar.menu_arquivo", "invoke", 0});
  eval_literal(interp, "after 0 ::driver::when_done");
}

// Answers the folder dialog with `folder`, chooses "Escolher Pasta", prints
// the log's text once the batch has ended, then chooses "Sair".
tradutor::app::BeforeLoop translate_folder(const std::filesystem::path& folder,
                                           int start_after_ms = 0) {
  return [folder, start_after_ms](Tcl_Interp* interp) {
    Tcl_SetVar2Ex(interp, "::driver_folder", nullptr, tradutor::app::path_obj(folder).get(),
                  TCL_GLOBAL_ONLY);
    eval_literal(interp, "proc tk_chooseDirectory {args} { return $::driver_folder }");
    tradutor::app::define_command(interp, "::driver::traduzir", [interp] {
      choose_folder_then(interp, [interp] {
        std::cout << text_of(call(interp, {".process_text", "get", "1.0", "end-1c"}).get())
                  << std::flush;
        call(interp, {".menubar.menu_arquivo", "invoke", 1});
      });
    });
    call(interp, {"after", start_after_ms, "::driver::traduzir"});
  };
}

// The real client, each file's own, sent to `base_url` for both hosts and
// watching the window's stop, as the program's own does.
tradutor::app::TranslatorSource clients_of(const std::string& base_url) {
  return [base_url](const std::stop_token& stop) -> tradutor::TranslatorFactory {
    return [base_url, stop]() -> std::unique_ptr<tradutor::Translator> {
      tradutor::GoogleTranslatorOptions options;
      options.googleapis_base = base_url;
      options.clients5_base = base_url;
      options.stop = stop;
      return std::make_unique<tradutor::GoogleTranslator>(options);
    };
  };
}

// `base_url` ("SCHEME://127.0.0.1:PORT") with `host` in place of the address.
std::string reached_through(std::string base_url, const std::string& host) {
  const std::string address = "127.0.0.1";
  const std::size_t at = base_url.find(address);
  if (at == std::string::npos) throw std::runtime_error("the service is not on " + address);
  return base_url.replace(at, address.size(), host);
}

void print_requests(const tradutor::test::FakeTranslateService& service) {
  std::cout << "\nservice: " << service.base_url() << "\n";
  for (const auto& request : service.requests()) {
    std::cout << "request " << request.number << ": " << request.method << ' ' << request.path
              << ", connection " << request.connection << "\n";
  }
  std::cout << std::flush;
}

// Makes every read of `disk` take `delay`, saying when each begins.
void slow_reads(tradutor::test::FaultyFileSystem& disk, std::chrono::milliseconds delay,
                int reads) {
  for (int nth = 1; nth <= reads; ++nth) {
    disk.before(tradutor::test::FaultyFileSystem::Operation::kRead, nth,
                [delay](const std::filesystem::path& path) {
                  std::cout << "slow disk: opening " << tradutor::to_utf8(path.filename()) << "\n"
                            << std::flush;
                  std::this_thread::sleep_for(delay);
                });
  }
}

int usage() {
  std::cerr << "usage: tradutor_window_driver sair\n"
               "       tradutor_window_driver screenshot FOLDER IMAGE.png\n"
               "       tradutor_window_driver traduzir FOLDER\n"
               "       tradutor_window_driver traduzir-servico FOLDER [MS [RELEASES [HOST]]]\n"
               "       tradutor_window_driver traduzir-lento FOLDER MS\n";
  return 2;
}

int run(int argc, char* argv[]) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  tradutor::test::Script script;
  tradutor::app::TranslatorSource translators;
  // Lives until the program has ended: its clients are gone by then.
  std::optional<tradutor::test::TrustedFakeService> service;
  tradutor::app::BeforeLoop before_loop;
  tradutor::app::DiskWrapper disk;
  // Lives until the program has ended.
  std::optional<tradutor::test::FaultyFileSystem> slow_disk;
  if (mode == "sair" && argc == 2) {
    before_loop = [](Tcl_Interp* interp) {
      eval_literal(interp, "after 0 {.menubar.menu_arquivo invoke 1}");
    };
  } else if (mode == "screenshot" && argc == 4) {
    const std::filesystem::path folder = tradutor::from_utf8(argv[2]);
    const std::filesystem::path image = tradutor::from_utf8(argv[3]);
    before_loop = [folder, image](Tcl_Interp* interp) {
      Tcl_SetVar2Ex(interp, "::driver_folder", nullptr, tradutor::app::path_obj(folder).get(),
                    TCL_GLOBAL_ONLY);
      eval_literal(interp, "proc tk_chooseDirectory {args} { return $::driver_folder }");
      tradutor::app::define_command(interp, "::driver::screenshot", [interp, image] {
        choose_folder_then(interp, [interp, image] {
          save_picture(interp, image);
          call(interp, {".menubar.menu_arquivo", "invoke", 1});
        });
      });
      eval_literal(interp, "after 0 ::driver::screenshot");
    };
  } else if (mode == "traduzir" && argc == 3) {
    script.transform = tradutor::test::upper_ascii;
    before_loop = translate_folder(tradutor::from_utf8(argv[2]));
  } else if (mode == "traduzir-servico" && argc >= 3 && argc <= 6) {
    tradutor::test::FakeTranslateService::Options options;
    if (argc >= 4) options.latency = std::chrono::milliseconds(std::stoi(argv[3]));
    if (argc >= 5 && std::string_view(argv[4]) != "-") {
      options.release_folder = tradutor::from_utf8(argv[4]);
    }
    service.emplace(options);
    translators =
        clients_of(argc == 6 ? reached_through(service->base_url(), argv[5]) : service->base_url());
    before_loop = translate_folder(tradutor::from_utf8(argv[2]));
  } else if (mode == "traduzir-lento" && argc == 4) {
    script.transform = tradutor::test::upper_ascii;
    const std::chrono::milliseconds delay(std::stoi(argv[3]));
    disk = [&slow_disk, delay](tradutor::FileSystem& real) -> tradutor::FileSystem& {
      slow_reads(slow_disk.emplace(real), delay, 1000);
      return *slow_disk;
    };
    before_loop = translate_folder(tradutor::from_utf8(argv[2]), 1000);
  } else {
    return usage();
  }
  const auto with_time_limit = [&before_loop](Tcl_Interp* interp) {
    eval_literal(interp, "proc bgerror {message} { puts stderr $message; exit 4 }");
    eval_literal(interp, "after 60000 {exit 3}");
    before_loop(interp);
  };
  if (!translators) {
    translators = [&script](const std::stop_token&) { return script.factory(); };
  }
  const int status = tradutor::app::run_program(argv[0], translators, with_time_limit, disk);
  if (service) print_requests(*service);
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "tradutor_window_driver: " << error.what() << "\n";
    return 1;
  }
}
