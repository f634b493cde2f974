import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource/inter/700.css";
import "@fontsource/jetbrains-mono/400.css";
import "./shell/theme.css";
import { hostBridge } from "./core/hostBridge";
import { App } from "./shell/App";
import { installGlobalErrorCapture } from "./shell/errorCapture";
import "./ai";

installGlobalErrorCapture(window, hostBridge);

const container = document.getElementById("root");
if (!container) throw new Error("The page has no #root element");

createRoot(container).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
