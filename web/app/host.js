// Page commands to the window that shows the launcher page.

// Posts "<token>:<command>" through the host's message channel. Without it (an
// ordinary browser) only "site" does something: it opens the registration page.
export function sendNative(window, token, command) {
  if (window.ipc && token) {
    window.ipc.postMessage(`${token}:${command}`);
  } else if (command === "site") {
    window.location.assign("/register");
  }
}
