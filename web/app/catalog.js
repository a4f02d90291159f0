// The maps view: the catalog's cards with their actions, the filter and search,
// the selected map, and a catalog action followed until its job ends.
import { makeElement, setDisabled, setHidden, showMessage } from "./dom.js";
import { sizeText } from "./format.js";
import { sendNative } from "./host.js";
import {
  categoryLabel,
  emptyText,
  filterMaps,
  findMap,
  mapAction,
  readCatalog,
  searchQuery,
  selectedMap,
  shownMapId,
  versionLabel,
} from "./maps.js";
import { isBusy, isWorking, readActivity } from "./status-poll.js";

const SELECTED_MAP_KEY = "torvish.selectedMap";

// The catalog's line about the followed job: its message and the download's size.
function trackingText(activity) {
  return activity.download ? `${activity.message} · ${sizeText(activity.download)}` : activity.message;
}

export function readStoredSelection(window) {
  try {
    return window.localStorage.getItem(SELECTED_MAP_KEY);
  } catch {
    return null;
  }
}

function storeSelection(window, id) {
  try {
    window.localStorage.setItem(SELECTED_MAP_KEY, id);
  } catch {
    // Storage may be unavailable; the selection then lasts for this page load only.
  }
}

// `refreshStatus(changes)` asks for the status and stores it with `changes`.
export function createCatalog({ window, document, byId, store, requests, token }, { refreshStatus }) {
  const catalogList = byId("catalog-list");
  const mapsActivity = byId("maps-activity");
  const mapsProgress = byId("maps-progress");
  const mapSearch = byId("map-search");
  // The server fills in the default map when it serves the page.
  const defaultMapId = document.body.dataset.defaultMap;

  // Loads the catalog; its message is cleared first when asked and no job is followed.
  async function load(clearMessage) {
    if (clearMessage && !store.state.tracking) showMessage(mapsActivity, "");
    try {
      const maps = readCatalog(await requests.api("/api/desktop/catalog"));
      store.update({ maps, selectedId: shownMapId(maps, store.state.selectedId, defaultMapId) });
    } catch (error) {
      showMessage(mapsActivity, error.message, true);
      // The list is drawn after every load, from the last catalog known.
      store.update({ maps: store.state.maps });
    }
  }

  function renderCatalog(state) {
    for (const button of document.querySelectorAll("[data-category]")) {
      button.setAttribute("aria-pressed", String(button.dataset.category === state.category));
    }
    const query = searchQuery(state.search);
    const shown = filterMaps(state.maps, state.category, query);
    catalogList.replaceChildren(...shown.map(mapCard));
    const empty = byId("featured-empty");
    empty.hidden = shown.length > 0;
    empty.textContent = emptyText(query);
    markSelectedCard(state);
    renderCatalogBusy(state);
  }

  function actionButton(className, text, map, action) {
    const button = makeElement(document, "button", className, text);
    button.type = "button";
    button.dataset.mapAction = action;
    button.dataset.mapId = map.id;
    button.setAttribute("aria-label", `${text} · ${map.name}`);
    return button;
  }

  function mapCard(map) {
    const card = makeElement(document, "article", "featured-map");
    card.dataset.map = map.id;
    const info = makeElement(document, "div", "featured-map-info");
    info.append(makeElement(document, "span", "featured-map-category", categoryLabel(map.category)));
    const pick = makeElement(document, "button", "map-pick", map.name);
    pick.type = "button";
    pick.dataset.selectMap = map.id;
    pick.setAttribute("aria-pressed", "false");
    info.append(pick, makeElement(document, "span", "featured-map-version", versionLabel(map)));

    const actions = makeElement(document, "div", "featured-map-actions");
    if (map.installed) {
      const folder = makeElement(document, "button", "button secondary map-folder-button");
      folder.type = "button";
      folder.title = "Открыть папку карты";
      folder.setAttribute("aria-label", `Открыть папку карты · ${map.name}`);
      folder.dataset.worldFolder = map.id;
      folder.append(folderIcon());
      actions.append(folder);
    }
    const main = mapAction(map);
    actions.append(actionButton("button primary", main.label, map, main.action));
    if (map.installed) {
      actions.append(
        actionButton("button secondary", "Переустановить", map, "reinstall"),
        actionButton("button secondary", "Удалить", map, "delete"),
      );
    }
    card.append(info, actions);
    return card;
  }

  // The folder icon of the home view, reused on the cards.
  const folderIcon = () => document.querySelector('#home [data-native="folder"] .icon').cloneNode(true);

  function markSelectedCard({ selectedId }) {
    for (const card of catalogList.querySelectorAll(".featured-map")) {
      const selected = card.dataset.map === selectedId;
      card.classList.toggle("selected", selected);
      card.querySelector(".map-pick").setAttribute("aria-pressed", String(selected));
    }
  }

  function renderCatalogBusy(state) {
    const activity = readActivity(state.status);
    const locked = isBusy(activity.state) || state.catalogBusy;
    for (const button of catalogList.querySelectorAll("[data-map-action]")) setDisabled(button, locked);
    if (!state.tracking || state.status === null) return;

    showMessage(mapsActivity, trackingText(activity), activity.state === "error");
    if (mapsProgress.value !== activity.progress) mapsProgress.value = activity.progress;
    setHidden(mapsProgress, !isWorking(activity.state));
  }

  // A followed job has ended once the launcher is no longer busy: the catalog then
  // shows the maps as the job left them.
  function endFinishedTracking(state) {
    if (!state.tracking || state.status === null || isBusy(readActivity(state.status).state)) return;
    store.update({ tracking: false });
    load(false);
  }

  // Selects `map`, with `changes` set in the same update; home is shown when asked.
  function choose(map, showHome, changes = {}) {
    storeSelection(window, map.id);
    store.update({ ...changes, selectedId: map.id, ...(showHome ? { view: "home" } : {}) });
  }

  function askToRemove(map) {
    const dialog = byId("remove-map");
    byId("remove-map-title").textContent = `Удалить «${map.name}»?`;
    dialog.returnValue = "";
    dialog.addEventListener(
      "close",
      () => {
        if (dialog.returnValue === "delete") runAction("delete", map);
      },
      { once: true },
    );
    dialog.showModal();
  }

  async function runAction(action, map) {
    if (store.state.catalogBusy) return;
    choose(map, action !== "delete", { catalogBusy: true, localError: "" });
    let accepted = false;
    try {
      await requests.api(`/api/desktop/catalog/${action}`, { id: map.id });
      accepted = true;
      await refreshStatus({ tracking: true });
    } catch (error) {
      showMessage(mapsActivity, error.message, true);
      store.update({ localError: error.message, ...(accepted ? { tracking: true } : {}) });
    } finally {
      store.update({ catalogBusy: false });
    }
  }

  catalogList.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (!button) return;
    const { maps } = store.state;
    if (button.dataset.worldFolder !== undefined) {
      const map = findMap(maps, button.dataset.worldFolder);
      if (map) sendNative(window, token, `world-folder:${map.id}:${map.sha256}`);
      return;
    }
    const map = findMap(maps, button.dataset.selectMap ?? button.dataset.mapId);
    if (!map) return;
    if (button.dataset.selectMap !== undefined) choose(map, true);
    else if (button.dataset.mapAction === "delete") askToRemove(map);
    else runAction(button.dataset.mapAction, map);
  });
  for (const button of document.querySelectorAll("[data-category]")) {
    button.addEventListener("click", () => store.update({ category: button.dataset.category }));
  }
  mapSearch.addEventListener("input", () => store.update({ search: mapSearch.value }));

  store.watch(["maps", "category", "search"], renderCatalog);
  store.watch(["selectedId"], markSelectedCard);
  store.watch(["status", "catalogBusy", "tracking"], renderCatalogBusy);
  store.watch(["status", "tracking"], endFinishedTracking);
  // Showing the maps view loads the catalog again.
  store.watch(["view"], ({ view }) => {
    if (view === "maps") load(true);
  });

  return { load, runAction, selectedMap: () => selectedMap(store.state) };
}
