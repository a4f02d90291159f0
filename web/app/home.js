// The home view: the profile button, the selected map, the primary button and the
// activity box with its progress figures.
import { setData, setDisabled, setHidden, setText } from "./dom.js";
import { sizeText, speedText } from "./format.js";
import { mapAction, selectedMap, versionLabel } from "./maps.js";
import { isBusy, isWorking, readActivity } from "./status-poll.js";

// The primary button's label: the activity first, then the player and the map.
export function primaryLabel({ activity, signedIn, map, status }) {
  if (activity.state === "installing") return "Устанавливаем";
  if (activity.state === "starting") return "Запускаем";
  if (activity.state === "running") return "В игре";
  if (!signedIn) return "Создать профиль";
  if (map) return mapAction(map).label;
  if (status === null || status.managed === true) return "Выбрать карту";
  return status.build ? "Играть" : "Установить сборку";
}

/**
 * What the activity box shows: `text` in the `style` "error" or "working", or
 * nothing when the style is empty; `figures` is null or the progress `value`, the
 * bar's value (null for the moving shimmer), and the `percent`, `size` and `speed`
 * texts (null when not shown).
 */
export function activityBox(activity, localError, catalogBusy) {
  const working = isWorking(activity.state);
  const errorText = localError || (activity.state === "error" ? activity.message : "");
  let text = "";
  let style = "";
  if (errorText) [text, style] = [errorText, "error"];
  else if (working) [text, style] = [activity.message, "working"];
  else if (catalogBusy) [text, style] = ["Подготавливаем сборку", "working"];

  if (errorText || !(working || catalogBusy)) return { text, style, figures: null };
  const value = working ? activity.progress : 0;
  const download = activity.download;
  const rate = download?.bytesPerSecond;
  const hasRate = typeof rate === "number" && Number.isFinite(rate);
  return {
    text,
    style,
    figures: {
      bar: value > 0 || (download && download.received < download.total) ? value : null,
      percent: value === 0 ? null : `${value}%`,
      size: download ? sizeText(download) : null,
      speed: hasRate ? speedText(rate) : null,
    },
  };
}

// `openAuthDialog(mode)`, `runCatalogAction(action, map)` and `refreshStatus(changes)`
// are the actions the primary button starts.
export function createHome(
  { document, byId, store, requests },
  { openAuthDialog, runCatalogAction, refreshStatus },
) {
  const primaryButton = byId("primary");

  function renderHome(state) {
    const activity = readActivity(state.status);
    const signedIn = state.nickname !== null;

    setText(byId("profile-name"), state.nickname ?? "Гость");
    setText(byId("profile-action"), signedIn ? "Ваш профиль" : "Войти в профиль");
    setText(byId("avatar-letter"), Array.from(state.nickname ?? "G")[0].toUpperCase());
    if (!signedIn) {
      setHidden(byId("avatar-face"), true);
      setHidden(byId("avatar-letter"), false);
    }

    const map = selectedMap(state);
    setData(document.body, "map", map ? map.id : undefined);
    setText(byId("hero-title"), map ? map.name : "Библиотека гаваней");
    const heroVersion = byId("hero-version");
    setText(heroVersion, map ? versionLabel(map) : "");
    setHidden(heroVersion, !map);

    setText(byId("primary-label"), primaryLabel({ activity, signedIn, map, status: state.status }));
    setDisabled(primaryButton, isBusy(activity.state) || state.catalogBusy);

    renderActivityBox(activityBox(activity, state.localError, state.catalogBusy));
  }

  function renderActivityBox({ text, style, figures }) {
    const box = byId("activity");
    setHidden(box, style === "");
    setData(box, "state", style || undefined);
    setText(byId("activity-message"), text);

    const bar = byId("progress");
    const lines = {
      percent: byId("activity-percent"),
      size: byId("activity-size"),
      speed: byId("activity-speed"),
    };
    setHidden(bar, figures === null);
    if (figures === null) {
      for (const line of Object.values(lines)) setHidden(line, true);
      return;
    }
    if (figures.bar !== null) {
      if (!bar.hasAttribute("value") || bar.value !== figures.bar) bar.value = figures.bar;
    } else if (bar.hasAttribute("value")) {
      bar.removeAttribute("value");
    }
    for (const [name, line] of Object.entries(lines)) {
      setHidden(line, figures[name] === null);
      setText(line, figures[name] ?? "");
    }
  }

  async function runPrimaryAction() {
    const { nickname, status } = store.state;
    if (nickname === null) {
      openAuthDialog("register");
      return;
    }
    const map = selectedMap(store.state);
    if (map) {
      runCatalogAction(mapAction(map).action, map);
      return;
    }
    if (status === null || status.managed === true) {
      store.update({ view: "maps" });
      return;
    }
    store.update({ localError: "" });
    primaryButton.disabled = true;
    try {
      await requests.api(status.build ? "/api/desktop/play" : "/api/desktop/install", {});
      await refreshStatus();
    } catch (error) {
      store.update({ localError: error.message });
    }
  }

  primaryButton.addEventListener("click", runPrimaryAction);
  store.watch(["nickname", "status", "localError", "maps", "selectedId", "catalogBusy"], renderHome);
}
