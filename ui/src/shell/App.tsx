import "./App.css";

export function App() {
  return (
    <main className="app-start">
      <div className="app-start__panel">
        <h1 className="app-start__title">Quillora</h1>
        <p className="app-start__tagline">Edit spoken-word video by editing its transcript.</p>
      </div>
    </main>
  );
}
