// Drives the launcher page inside the real launcher, for the tests that run the
// program itself: shows the sign-in gate, signs in with the fake site's
// account, then shows each view in turn and leaves it alone for a while.
//
// Each step is announced to the fake site as a password-recovery request whose
// e-mail names it, so the test sees when it happened: "view:sign-in" while the
// gate shows, "token:" and the page's desktop token once signed in, "shell:"
// and the nickname the shell shows, then "view:" and the name of each view as
// it is shown; with `signOut`, "signed-out" once the profile card's sign-out
// has brought the gate back; "done" at the end.
//
// The test puts `const DRIVE = { nickname, password, views, dwellMs, signOut };`
// in front: `views` from "home", "maps", "settings" and "profile", each left
// alone for `dwellMs` milliseconds (the gate too).
(() => {
  if (location.pathname !== "/launcher") return;
  const byId = (id) => document.getElementById(id);
  const until = (test) =>
    new Promise((done) => {
      const timer = setInterval(() => {
        if (!test()) return;
        clearInterval(timer);
        done();
      }, 100);
    });
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
  const announce = (step) =>
    fetch("/api/password/forgot", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email: step }),
    });
  const typeInto = (id, value) => {
    const field = byId(id);
    field.value = value;
    field.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const openView = {
    home: () => document.querySelector('.nav-item[data-page="home"]').click(),
    maps: () => document.querySelector('.nav-item[data-page="maps"]').click(),
    settings: () => document.querySelector('.nav-item[data-page="settings"]').click(),
    profile: () => byId("profile").click(),
  };
  const shellShown = () => !byId("launcher-shell").hidden;

  (async () => {
    await until(() => shellShown() || !byId("auth-submit").disabled);
    if (!shellShown()) {
      await announce("view:sign-in");
      await sleep(DRIVE.dwellMs);
      typeInto("nickname", DRIVE.nickname);
      typeInto("password", DRIVE.password);
      byId("auth-submit").click();
      await until(shellShown);
    }
    await announce(`token:${location.hash.slice(1)}`);
    await announce(`shell:${byId("profile-name").textContent}`);
    for (const view of DRIVE.views) {
      openView[view]();
      await announce(`view:${view}`);
      await sleep(DRIVE.dwellMs);
    }
    if (DRIVE.signOut) {
      openView.profile();
      byId("player-logout").click();
      await until(() => !shellShown() && byId("auth").open);
      await announce("signed-out");
    }
    await announce("done");
  })();
})();
